#include "support/file_size_limit.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::testing {

std::string make_temp_dir(const std::string &parent) {
  // mkdtemp overwrites the six X in place, so `pattern` holds the finished name afterwards.
  std::string pattern = parent + "/morvane-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed in " + parent);
  return pattern;
}

std::string temp_root() {
  const char *root = std::getenv("TMPDIR");
  return root != nullptr && *root != '\0' ? root : "/tmp";
}

void remove_tree(const std::string &path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

int run_with_file_size_limit(long limit, const std::function<int()> &action) {
  const pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    // Ignored, SIGXFSZ no longer kills the child: a write past the limit fails with EFBIG, which
    // the action can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &file_size);
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(action());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child)
    return -1;
  // A child killed by SIGKILL (9) gives 109.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

void make_read_only(const std::string &path) {
  if (chmod(path.c_str(), 0444) != 0)
    throw std::runtime_error("cannot make " + path + " read-only");
}

void make_fifo(const std::string &path) {
  if (mkfifo(path.c_str(), 0644) != 0)
    throw std::runtime_error("cannot make the FIFO " + path);
}

// By linkat, which the file layer's library gives Node's own links: emscripten's link() has none.
void make_hard_link(const std::string &path, const std::string &link) {
  if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, link.c_str(), 0) != 0)
    throw std::runtime_error("cannot link " + path + " to " + link);
}

std::string other_file_system_root() {
  struct stat shm {};
  struct stat temp {};
  if (stat("/dev/shm", &shm) != 0 || stat(temp_root().c_str(), &temp) != 0)
    return {};
  return shm.st_dev != temp.st_dev && S_ISDIR(shm.st_mode) ? "/dev/shm" : "";
}

} // namespace morvane::testing
