#include "support/e2e.h"
#include "support/wide_names_win32.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef MORVANE_BINARY
#define MORVANE_BINARY "morvane.exe"
#endif

namespace morvane::testing {

namespace {

// `argument` quoted as the C runtime's and CommandLineToArgvW's parsing read it back.
std::wstring quoted(const std::wstring &argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
    return argument;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes in front of a quote are doubled, and the quote escaped; elsewhere they stand.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  text += L'"';
  return text;
}

// The console as the tests compare it: rows ended by "\n". Left as it came when some row does
// not end with CR LF, so that the comparison shows it.
std::string rows_by_line_feed(const std::string &console) {
  std::string rows;
  for (std::size_t i = 0; i < console.size(); ++i) {
    if (console[i] == '\n' && (i == 0 || console[i - 1] != '\r'))
      return console;
    if (console[i] == '\r' && i + 1 < console.size() && console[i + 1] == '\n')
      continue;
    rows += console[i];
  }
  return rows;
}

} // namespace

RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit) {
  if (file_size_limit > 0)
    throw std::runtime_error("no file size limit on this host");
  wchar_t program[MAX_PATH + 1];
  if (GetFullPathNameW(wide(MORVANE_BINARY).c_str(), MAX_PATH + 1, program, nullptr) == 0)
    throw std::runtime_error("cannot find " MORVANE_BINARY);
  std::wstring command_line = quoted(program);
  for (const std::string &argument : arguments)
    command_line += L" " + quoted(wide(argument));

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherited, 0))
    throw std::runtime_error("cannot make a pipe");
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const std::wstring folder = wide(directory);
  const BOOL started = CreateProcessW(program, command_line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, folder.c_str(), &startup, &child);
  CloseHandle(write_end);
  if (!started) {
    const DWORD error = GetLastError();
    CloseHandle(read_end);
    throw std::runtime_error("cannot start " MORVANE_BINARY " in " + directory +
                             ": Windows error " + std::to_string(error));
  }
  CloseHandle(child.hThread);
  std::string console;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
    console.append(buffer, got);
  CloseHandle(read_end);
  // A run that hangs is ended instead of holding up the whole suite.
  constexpr DWORD longest_run_milliseconds = 120000;
  if (WaitForSingleObject(child.hProcess, longest_run_milliseconds) != WAIT_OBJECT_0)
    TerminateProcess(child.hProcess, 128 + 14);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  RunResult result;
  result.console = rows_by_line_feed(console);
  result.exit_status = static_cast<int>(status);
  return result;
}

} // namespace morvane::testing
