#pragma once

// A fresh directory as the working directory of the file layer, for tests of the code that
// resolves relative names against it.

#include "support/temp_dir.h"
#include "text/paths.h"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace morvane::testing {

// A fresh directory under `parent`, the working directory of the file layer while the value
// lives; afterwards relative names resolve against AT_FDCWD again and the directory is removed.
struct WorkDir {
  TempDir directory;
  int fd;

  explicit WorkDir(const std::string &parent = "/tmp")
      : directory(parent), fd(::open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd < 0)
      throw std::runtime_error("cannot open " + directory.path);
    set_working_directory(fd);
  }

  ~WorkDir() {
    set_working_directory(AT_FDCWD);
    ::close(fd);
  }

  WorkDir(const WorkDir &) = delete;
  WorkDir &operator=(const WorkDir &) = delete;

  const std::string &path() const { return directory.path; }
};

// The names of the entries in `directory`, of every type.
inline std::set<std::string> names_in(const std::string &directory) {
  std::set<std::string> names;
  for (const std::filesystem::directory_entry &entry :
       std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

} // namespace morvane::testing
