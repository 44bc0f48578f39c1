#include "support/e2e.h"
#include "support/file_size_limit.h"

#include <filesystem>
#include <stdexcept>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#ifndef MORVANE_BINARY
#define MORVANE_BINARY "morvane.exe"
#endif

namespace morvane::testing {

namespace {

std::wstring wide(const std::string &bytes) {
  if (bytes.empty())
    return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), length);
  return text;
}

std::string utf8(const std::wstring &text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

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

void clear_read_only_attributes(const std::filesystem::path &path) {
  std::error_code ignored;
  for (auto entry = std::filesystem::recursive_directory_iterator(path, ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored))
    SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace

std::string make_temp_dir(const std::string &parent) {
  static unsigned serial = 0;
  const std::wstring base = wide(parent);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = base + L"\\morvane-test-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++serial);
    if (CreateDirectoryW(name.c_str(), nullptr))
      return utf8(name);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw std::runtime_error("cannot make a directory in " + parent);
}

std::string temp_root() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH)
    throw std::runtime_error("no folder for temporary files");
  std::wstring root(path, length);
  while (root.size() > 3 && root.back() == L'\\')
    root.pop_back();
  return utf8(root);
}

void remove_tree(const std::string &path) {
  const std::filesystem::path tree(wide(path));
  clear_read_only_attributes(tree);
  std::error_code ignored;
  std::filesystem::remove_all(tree, ignored);
}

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
    CloseHandle(read_end);
    throw std::runtime_error("cannot start " MORVANE_BINARY " in " + directory);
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

int run_with_file_size_limit(long, const std::function<int()> &) {
  return -1;
}

void make_read_only(const std::string &path) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
    throw std::runtime_error("cannot make " + path + " read-only");
}

std::string missing_facility(Facility facility) {
  switch (facility) {
  case Facility::file_size_limit:
    return "Windows has no file size limit for a child process to make a disk full";
  case Facility::mode_bits:
    return "Windows files have a read-only attribute, no permission bits";
  case Facility::symbolic_links:
    return "making symbolic links on Windows needs a privilege the tests do not assume";
  case Facility::byte_arguments:
    return "Windows passes arguments as UTF-16: bytes with no UTF-8 meaning cannot be passed";
  case Facility::case_sensitive_names:
    return "Windows file systems ignore case themselves: every existing name is found as written";
  }
  return {};
}

std::string other_file_system_root() {
  // wine gives the whole Unix file system the drive Z:, on which /dev/shm is a memory file
  // system; a Windows machine may have no second drive at all.
  const std::wstring shm = L"Z:\\dev\\shm";
  const DWORD attributes = GetFileAttributesW(shm.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return {};
  // Another drive only if a move from the temporary folder to it has to copy.
  const std::string probe = make_temp_dir(temp_root());
  const std::wstring from = wide(probe);
  const std::wstring to = shm + L"\\morvane-probe-" + std::to_wstring(GetCurrentProcessId());
  const bool moved = MoveFileExW(from.c_str(), to.c_str(), 0);
  const bool other_drive = !moved && GetLastError() == ERROR_NOT_SAME_DEVICE;
  RemoveDirectoryW(moved ? to.c_str() : from.c_str());
  return other_drive ? utf8(shm) : "";
}

} // namespace morvane::testing
