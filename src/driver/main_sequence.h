#pragma once

// One whole run of the tool, callable from the entry point, tests and fuzzers alike.

#include <iosfwd>
#include <string_view>

namespace morvane {

// Exit statuses besides a run-time failure's number.
inline constexpr int exit_done = 0;
inline constexpr int exit_unable_to_open = 1;

// Runs the tool on `command_tail` with relative paths resolved against `working_directory` (""
// for the process's current directory), the console written to `console_out`. Returns the exit
// status: 0 when the report is written or the listing has no labels, 1 when a file could not be
// opened, the failure number after a run-time failure. Leaves no state behind for the next run.
int run_morvane(std::string_view command_tail, std::string_view working_directory,
                std::ostream &console_out, bool console_is_terminal);

} // namespace morvane
