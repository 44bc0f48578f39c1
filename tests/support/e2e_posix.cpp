#include "support/e2e.h"

#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::testing {

RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit) {
  int out[2];
  if (pipe(out) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(directory.c_str()) != 0)
      _exit(126);
    if (file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(file_size_limit),
                         static_cast<rlim_t>(file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<std::string> copies = tool_command();
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &argument : copies)
      argv.push_back(argument.data());
    const std::string program = copies.front();
    argv.push_back(nullptr);
    // A run that hangs ends with SIGALRM instead of holding up the whole suite.
    constexpr unsigned longest_run_seconds = 120;
    alarm(longest_run_seconds);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  // While the parent holds its own write end open, read cannot report the end of the output.
  close(out[1]);
  RunResult result;
  char buffer[4096];
  ssize_t got;
  // Waiting for the child before reading could deadlock, since the child blocks once the pipe is
  // full.
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    result.console.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A run ended by a signal gives 128 plus the signal's number: SIGALRM, 14, gives 142.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

} // namespace morvane::testing
