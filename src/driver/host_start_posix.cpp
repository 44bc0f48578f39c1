#include "driver/host_start.h"

#include <csignal>
#include <unistd.h>

namespace morvane {

void host_start() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

bool console_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

} // namespace morvane
