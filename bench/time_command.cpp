// Runs one command on one core and says how long it took and how much memory it held at most,
// with nothing else started in between: the command is forked and executed by this program, so
// neither a shell nor taskset nor /usr/bin/time is timed with it.
//
//   time_command [--cpu N] --output FILE --errors FILE -- COMMAND [ARGUMENT ...]
//
// Prints "SECONDS PEAK_KB STATUS": the wall-clock seconds from the fork to the end of the wait,
// the command's maximum resident set size in kB, and its exit status (128 + the signal's number
// when a signal ended it). Standard output and standard error go to the files named, never to
// /dev/null (GNU grep stops at its first match when its output is /dev/null).

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
  int cpu = -1;
  const char *output = nullptr;
  const char *errors = nullptr;
  std::vector<char *> command; // ends in a null pointer
};

[[noreturn]] void fail(const std::string &message) {
  std::fprintf(stderr, "time_command: %s\n", message.c_str());
  std::exit(2);
}

Options read_options(int argc, char **argv) {
  Options options;
  int at = 1;
  for (; at < argc; ++at) {
    const std::string_view option = argv[at];
    if (option == "--") {
      ++at;
      break;
    }
    if (at + 1 == argc)
      fail("option " + std::string(option) + " needs a value");
    if (option == "--cpu")
      options.cpu = std::atoi(argv[++at]);
    else if (option == "--output")
      options.output = argv[++at];
    else if (option == "--errors")
      options.errors = argv[++at];
    else
      fail("unknown option " + std::string(option));
  }
  if (options.output == nullptr || options.errors == nullptr || at == argc)
    fail("usage: time_command [--cpu N] --output FILE --errors FILE -- COMMAND [ARGUMENT ...]");
  options.command.assign(argv + at, argv + argc);
  options.command.push_back(nullptr);
  return options;
}

// Opens `path` for writing, emptied, as descriptor `target` of the child to come.
void redirect(const char *path, int target) {
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || dup2(file, target) < 0)
    fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
  close(file);
}

void pin_to(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0)
    fail("cannot run on core " + std::to_string(cpu) + ": " + std::strerror(errno));
}

} // namespace

int main(int argc, char **argv) {
  const Options options = read_options(argc, argv);
  if (options.cpu >= 0)
    pin_to(options.cpu); // the child inherits the core
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0)
    fail(std::string("cannot fork: ") + std::strerror(errno));
  if (child == 0) {
    redirect(options.output, STDOUT_FILENO);
    redirect(options.errors, STDERR_FILENO);
    execvp(options.command[0], options.command.data());
    std::fprintf(stderr, "time_command: cannot run %s: %s\n", options.command[0],
                 std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR)
      fail(std::string("cannot wait: ") + std::strerror(errno));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", elapsed.count(), usage.ru_maxrss, exit_status);
  return 0;
}
