#include "driver/run_state.h"

#include "console/console.h"
#include "crossref/label_table.h"
#include "driver/file_names.h"
#include "files/file_replace.h"
#include "listing/scanner.h"
#include "report/report.h"

#include <iostream>

namespace morvane {

void reset_run_state(std::ostream &console_out, bool console_is_terminal) {
  reset_files();
  start_console(console_out, console_is_terminal);
  reset_listing();
  reset_label_table();
  reset_report();
  driver_values = DriverValues{};
}

void reset_run_state() {
  reset_run_state(std::cout, false);
}

} // namespace morvane
