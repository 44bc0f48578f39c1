#pragma once

// Running the built tool as a user would: in a fresh directory, with its console, exit status
// and every file it leaves behind compared byte for byte.

#include "support/listing_lines.h"
#include "support/temp_dir.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

struct RunResult {
  std::string console;
  int exit_status = -1;
};

// Runs the morvane binary in `directory` with `arguments`; `file_size_limit` > 0 caps the size
// of every file it writes (a full disk).
RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit = 0);

// The banner every run starts with.
std::string banner();

// The console rows of a run after the banner.

// "Counting labels, N labels found" for `labels` labels.
std::string counting_line(int labels);

// The banner, the counting line and "Re-numbering " with `listing_name`.
std::string renumbering_console(std::string_view listing_name, int labels);

// The two rows of the passes that follow the count.
inline const std::string ordinary_tail = "Reading label definitions\nReading label references\n";

// The failure report's row "Error N at pgm-ctr: P".
std::string failure_line(int number, int position);

} // namespace morvane::testing
