#pragma once

// What the console transcript needs of the host: the console's seam to it, one of three (with
// files/host_files.h and driver/host_start.h). Each host has its own implementation beside this
// header (host_console_posix.cpp, host_console_win32.cpp; WebAssembly takes the POSIX one).

#include <string_view>

namespace morvane {

// The bytes that end a row of the console transcript: what the host's own programs write.
extern const std::string_view console_row_end;

} // namespace morvane
