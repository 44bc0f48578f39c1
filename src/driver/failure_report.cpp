#include "driver/failure_report.h"

#include "console/console.h"

#include <string>

namespace morvane {

void failure_report(const RunTimeFailure &failure) {
  console_end_line();
  console_write_direct("Error");
  console_write_direct(" " + std::to_string(failure.failure_number));
  console_write_direct(" at pgm-ctr:");
  console_write_direct(" " + std::to_string(failure.failure_position));
  console_end_line();
  console_flush();
}

} // namespace morvane
