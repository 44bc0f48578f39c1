#include "driver/open_checks.h"

#include "console/console.h"
#include "driver/file_names.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/scanner.h"
#include "report/report.h"
#include "text/failure.h"

namespace morvane {

namespace {

// Whatever failed, even writing out held output, the file cannot be opened.
void report_unable_to_open(std::string_view name, const RunTimeFailure &raised) {
  close_all_after_failure(raised);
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
  } catch (const RunTimeFailure &raised) {
    report_unable_to_open(listing_name, raised);
    return;
  }
  try {
    // A link named like the report goes as an old report does, and what it points at is never
    // opened: the trial open below takes a regular file of the report's own name alone. An old
    // report is not emptied before it goes, so another name of the same file keeps its text,
    // and one that is the listing itself is never deleted where that could take the listing.
    delete_if_link(report_name);
    open_output_keeping_contents(report_name, trial_file);
    close_all();
    delete_file_sparing(report_name, listing_name);
  } catch (const RunTimeFailure &raised) {
    report_unable_to_open(report_name, raised);
  }
}

} // namespace morvane
