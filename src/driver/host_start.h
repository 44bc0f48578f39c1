#pragma once

// What the entry point needs of the host: the driver's seam to it, one of three (with
// files/host_files.h and console/host_console.h). Each host has its own implementation beside
// this header (host_start_posix.cpp, host_start_win32.cpp, host_start_wasm.cpp).

#include "text/text_ops.h"

#include <vector>

namespace morvane {

// Prepares the process for a run: a full disk or a file size limit must show as a failed write,
// never end the process; an interruption (POSIX: SIGINT, SIGTERM, SIGHUP; Windows: the console's
// control events) calls `remove_scratch_files_at_interruption` and then ends the process as it
// would have ended it anyway (POSIX: the signal's default action, so the shell sees 128 + its
// number). An interruption that was ignored when the process started stays ignored.
void host_start();

// The arguments after the program's name as UTF-8 bytes: `argv` as it comes on a host that
// passes bytes; on a host that passes UTF-16 its own wide arguments, converted.
std::vector<Text> host_arguments(int argc, char **argv);

// True when the standard output is a real screen rather than a file or a pipe.
bool console_is_terminal();

} // namespace morvane
