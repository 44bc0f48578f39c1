#include "driver/main_sequence.h"

#include "console/console.h"
#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "crossref/references.h"
#include "driver/banner.h"
#include "driver/failure_report.h"
#include "driver/file_names.h"
#include "driver/open_checks.h"
#include "driver/run_state.h"
#include "files/file_replace.h"
#include "files/host_files.h"
#include "files/line_files.h"
#include "listing/counting.h"
#include "listing/mnemonics.h"
#include "listing/renumber.h"
#include "listing/scanner.h"
#include "report/report.h"
#include "text/failure.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

enum Position : int {
  memory_exhausted = 901,
  working_directory_refused = 902,
};

void write_count_line() {
  console_write(",");
  console_write_number(scanner.label_count);
  console_write("labels found");
  console_end_line();
}

void write_no_labels_notice() {
  console_end_line();
  console_write(listing_name);
  console_write(" contains no labels, cross reference not neccessary.");
  console_end_line();
  console_end_line();
}

void write_progress_line(std::string_view text) {
  console_write(text);
  console_end_line();
}

// The renumbering numbers lines the counting pass took as unnumbered (`is_renumbered_line`),
// so the renumbered listing can hold more labels than were counted. Count again, silently, and
// size the table from the larger count. A failure here is left for the definition
// pass, which meets the same line and reports it after its console line.
void recount_after_renumbering() {
  const ScannerValues counted = scanner;
  Integer recount = 0;
  try {
    count_labels();
    recount = scanner.label_count;
  } catch (const RunTimeFailure &failure) {
    // Held output that cannot be written out is a failure of its own, reported at once.
    const RunTimeFailure after_close = close_all_after_failure(failure);
    if (after_close.failure_number != failure.failure_number ||
        after_close.failure_position != failure.failure_position)
      raise_failure(after_close.failure_number, after_close.failure_position);
  }
  scanner = counted;
  scanner.label_count = std::max(counted.label_count, recount);
}

int run_main_sequence() {
  show_banner();
  derive_file_names();
  check_files();
  if (driver_values.open_failed != 0)
    return exit_unable_to_open;

  load_mnemonics();
  console_write("Counting labels");
  console_flush();
  count_labels();
  write_count_line();
  if (scanner.label_count == 0) {
    write_no_labels_notice();
    return exit_done;
  }

  if (scanner.out_of_order_count != 0) {
    console_write("Re-numbering ");
    console_write(listing_name);
    console_end_line();
    renumber_listing();
    recount_after_renumbering();
  }

  create_label_table();
  write_progress_line("Reading label definitions");
  collect_definitions();
  write_progress_line("Reading label references");
  collect_references();
  write_report();
  return exit_done;
}

// Ends the run after `raised`: held output is written out first, and the failure of that
// write-out, if any, is the one reported.
int end_with_failure(const RunTimeFailure &raised) {
  const RunTimeFailure failure = close_all_after_failure(raised);
  // A scratch file left by the failure holds what was written, and stays.
  forget_scratch_files();
  failure_report(failure);
  return failure.failure_number;
}

} // namespace

int run_morvane(std::string_view command_tail, std::string_view working_directory,
                std::ostream &console_out, bool console_is_terminal) {
  reset_run_state(console_out, console_is_terminal);
  driver_values.command_tail = Text(trim_leading_blanks(command_tail));
  try {
    if (const int failure_number = set_working_directory(working_directory))
      raise_failure(failure_number, working_directory_refused);
    const int status = run_main_sequence();
    close_all();
    forget_scratch_files();
    return status;
  } catch (const RunTimeFailure &raised) {
    return end_with_failure(raised);
  } catch (const std::bad_alloc &) {
    return end_with_failure(RunTimeFailure{failure::out_of_memory, memory_exhausted});
  }
}

} // namespace morvane
