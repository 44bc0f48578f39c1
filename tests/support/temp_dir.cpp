/*
 * Gives a test its own directory and handles file contents as whole strings. Both constructors
 * store the name from make_temp_dir in `path`, which the destructor passes to remove_tree. Reading
 * and writing are binary, so CR LF line ends are not translated on Windows.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvane::testing {

TempDir::TempDir() : path(make_temp_dir(temp_root())) {}

TempDir::TempDir(const std::string &parent) : path(make_temp_dir(parent)) {}

TempDir::~TempDir() {
  remove_tree(path);
}

void write_file(const std::filesystem::path &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  // An empty file sets failbit on `bytes`, but str() still returns "".
  bytes << in.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> files_in(const std::string &directory) {
  std::map<std::string, std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Links are tested first because is_regular_file follows them and would report the target's
    // type.
    if (entry.is_symlink())
      files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      files[name] = read_file(entry.path().string());
    else
      files[name] = "<directory>";
  }
  return files;
}

} // namespace morvane::testing
