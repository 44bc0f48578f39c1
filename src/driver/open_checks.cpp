#include "driver/open_checks.h"

#include "driver/file_names.h"
#include "listing/reader.h"
#include "report/report.h"
#include "text/console.h"
#include "text/failure.h"
#include "text/line_files.h"

namespace morvane {

namespace {

// Both trial opens use file 1.
constexpr int trial_file = 1;

void report_unable_to_open(std::string_view name) {
  close_all_quietly();
  driver_values.open_failed = 1;
  console_end_line();
  console_write("Unable to open ");
  console_write(name);
  console_end_line();
  console_end_line();
}

} // namespace

void check_files() {
  try {
    open_input(listing_name, trial_file);
    close_all();
  } catch (const RunTimeFailure &) {
    report_unable_to_open(listing_name);
    return;
  }
  try {
    open_output(report_name, trial_file);
    close_all();
    delete_file(report_name);
  } catch (const RunTimeFailure &) {
    report_unable_to_open(report_name);
  }
}

} // namespace morvane
