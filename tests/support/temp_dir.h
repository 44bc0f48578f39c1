#pragma once

// A fresh directory for a test, and the files in it, read and written whole.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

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

// ---- What differs from host to host (support/host_faults_posix.cpp, host_faults_win32.cpp)

// A fresh directory under `parent`.
std::string make_temp_dir(const std::string &parent);

// The host's place for temporary files.
std::string temp_root();

// Removes `path` and everything in it, read-only files included; a failure is ignored.
void remove_tree(const std::string &path);

} // namespace morvane::testing
