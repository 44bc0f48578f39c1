#pragma once

// A fresh directory for a test, and the files in it, read and written whole.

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

void write_file(const std::string &path, std::string_view bytes);
std::string read_file(const std::string &path);

// Name and bytes of every regular file in `directory` (symbolic links as "-> target").
std::map<std::string, std::string> files_in(const std::string &directory);

} // namespace morvane::testing
