#include "driver/host_start.h"

#include "files/file_replace.h"
#include "files/host_files.h"
#include "files/host_files_win32.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace morvane {

namespace {

// True once the console window shows the escape codes that clear it, instead of printing them.
bool screen_takes_escape_codes = false;

// The console's handler of an interruption, on a thread of its own: holds interruptions back for
// good, so that the run makes no scratch file after this, removes this run's scratch files and
// ends the process as the system's own handler would. A Ctrl+C that the process was started to
// ignore never comes here.
BOOL WINAPI end_interrupted_run(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
  case CTRL_CLOSE_EVENT:
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    break;
  default:
    return FALSE;
  }
  host_hold_interruptions();
  remove_scratch_files_at_interruption();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace

void host_start() {
  // A missing disk or a failed write is a failure number, never a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // The console rows are ended with CR LF by the tool itself; the C runtime must add nothing.
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleCtrlHandler(end_interrupted_run, TRUE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode))
    screen_takes_escape_codes = SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::vector<Text> host_arguments(int, char **) {
  int count = 0;
  wchar_t **const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<Text> arguments;
  if (wide == nullptr)
    return arguments;
  for (int i = 1; i < count; ++i) {
    Text argument;
    // A lone surrogate has no UTF-8 form; a "?" in its place makes the name one no file has.
    if (!wide_to_utf8(wide[i], argument))
      argument = "?";
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return arguments;
}

bool console_is_terminal() {
  // A console window that cannot take escape codes is written to as to a file: not cleared.
  return screen_takes_escape_codes;
}

} // namespace morvane
