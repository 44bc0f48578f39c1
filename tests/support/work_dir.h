#pragma once

// A fresh directory as the working directory of the file layer, for tests of the code that
// resolves relative names against it.

#include "files/host_files.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace morvane::testing {

// A fresh directory under `parent`, the working directory of the file layer while the value
// lives; afterwards relative names resolve against the process's current directory again and the
// directory is removed.
struct WorkDir {
  TempDir directory;

  explicit WorkDir(const std::string &parent = temp_root()) : directory(parent) {
    if (set_working_directory(directory.path) != 0)
      throw std::runtime_error("cannot open " + directory.path);
  }

  // Back to the process's own directory, which is always there to go back to.
  ~WorkDir() { static_cast<void>(set_working_directory("")); }

  WorkDir(const WorkDir &) = delete;
  WorkDir &operator=(const WorkDir &) = delete;

  const std::string &path() const { return directory.path; }
};

// The names of the entries in `directory`, of every type.
inline std::set<std::string> names_in(const std::filesystem::path &directory) {
  std::set<std::string> names;
  for (const std::filesystem::directory_entry &entry :
       std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

} // namespace morvane::testing
