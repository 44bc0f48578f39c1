#include "driver/file_names.h"
#include "driver/main_sequence.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <span>
#include <unistd.h>

int main(int argc, char **argv) {
  // A full disk or a file size limit must show as a failed write, not end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const auto arguments = std::span<const char *const>(argv + 1, static_cast<size_t>(argc - 1));
  const morvane::Text tail = morvane::command_tail_from(arguments);
  return morvane::run_morvane(tail, AT_FDCWD, std::cout, isatty(STDOUT_FILENO) == 1);
}
