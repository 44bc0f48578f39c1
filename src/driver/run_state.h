#pragma once

// The program-wide values of a run, and the one reset that starts them all afresh before a run,
// so that two runs in one process are as independent as two processes. Each subsystem keeps its
// own values, says beside each who sets and reads it, and has one reset for them all:
//
//   subsystem  values                                            reset
//   ---------  ------------------------------------------------  ------------------
//   files      the line files; the scratch files to remove       reset_files
//   console    where it writes, whether that is a screen, column  start_console
//   listing    scanner, listing_name, listing_map, the numbers   reset_listing
//              before the renumbering
//   crossref   label_table                                       reset_label_table
//   report     report_name                                       reset_report
//   driver     driver_values                                     reset_run_state
//
// Two more are not reset here: the mnemonic table (listing/mnemonics.h), the same in every run
// once loaded, and the working directory, which every run sets from its own argument.

#include <iosfwd>

namespace morvane {

// Resets every subsystem's values, the console sent to `console_out`.
void reset_run_state(std::ostream &console_out, bool console_is_terminal);

// Resets every subsystem's values, the console sent to the standard output, which is no screen:
// for the tests and fuzzers that run a pass alone.
void reset_run_state();

} // namespace morvane
