#include "driver/host_start.h"

#include <csignal>
#include <unistd.h>

namespace morvane {

void host_start() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<Text> host_arguments(int argc, char **argv) {
  return std::vector<Text>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool console_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

} // namespace morvane
