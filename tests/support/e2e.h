#pragma once

// Running the built tool as a user would: in a fresh directory, with its console, exit status
// and every file it leaves behind compared byte for byte.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// A fresh directory, removed with everything in it when the value goes away.
struct TempDir {
  std::string path;
  TempDir();
  explicit TempDir(const std::string &parent);
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string operator/(std::string_view name) const { return path + "/" + std::string(name); }
};

void write_file(const std::string &path, std::string_view bytes);
std::string read_file(const std::string &path);

// Name and bytes of every regular file in `directory` (symbolic links as "-> target").
std::map<std::string, std::string> files_in(const std::string &directory);

struct RunResult {
  std::string console;
  int exit_status = -1;
};

// Runs the morvane binary in `directory` with `arguments`; `file_size_limit` > 0 caps the size
// of every file it writes (a full disk).
RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit = 0);

// The words that start the built tool, for tests that start it themselves: the emulator's when
// the tests run under one, then the binary.
std::vector<std::string> tool_command();

// The banner every run starts with.
std::string banner();

// A listing line: 18 characters of address and code, the number field, a blank, the source.
std::string listing_line(std::string_view number_field, std::string_view source,
                         std::string_view code = "0000 90");
std::string listing_line(int number, std::string_view source, std::string_view code = "0000 90");

// The assembler's summary line, CR LF included.
std::string summary_line();

// Lines joined with CR LF after each.
std::string crlf_lines(const std::vector<std::string> &lines);

} // namespace morvane::testing
