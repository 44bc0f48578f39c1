#pragma once

// Running the built tool as a user would: in a fresh directory, with its console, exit status
// and every file it leaves behind compared byte for byte.

#include <filesystem>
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

void write_file(const std::filesystem::path &path, std::string_view bytes);
std::string read_file(const std::filesystem::path &path);

// Name and bytes of every regular file in `directory` (symbolic links as "-> target").
std::map<std::string, std::string> files_in(const std::string &directory);

struct RunResult {
  std::string console;
  int exit_status = -1;
};

// ---- What differs from host to host (support/e2e_posix.cpp, support/e2e_win32.cpp)

// A fresh directory under `parent` ("" for the host's place for temporary files).
std::string make_temp_dir(const std::string &parent);
std::string temp_root();

// Removes `path` and everything in it, read-only files included; a failure is ignored.
void remove_tree(const std::string &path);

// Runs the morvane binary in `directory` with `arguments`; `file_size_limit` > 0 caps the size
// of every file it writes (a full disk). The console comes back with rows ended by "\n": a host
// whose programs end rows with CR LF has each CR LF turned into "\n" when every row has one.
RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit = 0);

// Makes `path` read-only the way the host marks it: no write permission bits, or the read-only
// attribute.
void make_read_only(const std::string &path);

// A host facility that some faults need.
enum class Facility {
  file_size_limit,      // a child process whose files may not grow past a limit: a full disk
  mode_bits,            // permission bits that a file keeps and a copy is given
  symbolic_links,       // links that the tests may make
  case_sensitive_names, // names told apart by case, so that a name resolves to a case variant
  byte_arguments,       // program arguments passed as bytes, whatever they are
};

// Why this host lacks `facility`, "" when it has it. A test that needs it skips with this.
std::string missing_facility(Facility facility);

// Skips the running test, saying why, when this host lacks `facility`.
#define MORVANE_SKIP_WITHOUT(facility)                                                             \
  if (const std::string why = ::morvane::testing::missing_facility(facility); !why.empty())        \
  GTEST_SKIP() << why

// A directory on another file system than the temporary files, for a rename across file
// systems; "" when the host offers none.
std::string other_file_system_root();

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
