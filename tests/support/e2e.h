#pragma once

// Running the built tool as a user would: in a fresh directory, with its console, exit status
// and every file it leaves behind compared byte for byte.

#include "support/console_rows.h"
#include "support/host_faults.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace morvane::testing {

struct RunResult {
  std::string console;
  int exit_status = -1;
};

// Runs the morvane binary in `directory` with `arguments`; `file_size_limit` > 0 caps the size
// of every file it writes (a full disk). The console comes back with rows ended by "\n": a host
// whose programs end rows with CR LF has each CR LF turned into "\n" when every row has one.
// Each host has its own implementation (e2e_posix.cpp, e2e_win32.cpp, e2e_wasm.cpp).
RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit = 0);

// The words that start the built tool, for tests that start it themselves: the emulator's when
// the tests run under one, then the binary. POSIX and WebAssembly (tool_command.cpp).
std::vector<std::string> tool_command();

} // namespace morvane::testing
