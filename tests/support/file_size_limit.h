#pragma once

// A full disk at a known byte: the file size limit of a child process.

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::testing {

// Runs `action` in a child process whose files may not grow past `limit` bytes, with SIGXFSZ
// ignored so that a write past it fails; the child exits with what `action` returns. Gives that
// exit status, 100 + the signal that ended the child, or -1 when no child could be run.
template <typename Action> int run_with_file_size_limit(rlim_t limit, Action action) {
  const pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &file_size);
    _exit(action());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace morvane::testing
