#include "driver/host_start.h"

#include "files/file_replace.h"
#include "files/host_files_posix.h"

#include <csignal>
#include <unistd.h>

namespace morvane {

namespace {

// Removes this run's scratch files, then ends the process as the signal would have: the
// default action, taken once the handler returns and the signal is no longer blocked.
void end_interrupted_run(int signal_number) {
  remove_scratch_files_at_interruption();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void install_interruption_handler(int signal_number) {
  struct sigaction action {};
  action.sa_handler = end_interrupted_run;
  sigemptyset(&action.sa_mask);
  for (const int other : interruption_signals)
    sigaddset(&action.sa_mask, other);
  struct sigaction previous {};
  sigaction(signal_number, nullptr, &previous);
  // A signal ignored by whoever started the tool (nohup, a background job) stays ignored.
  if (previous.sa_handler == SIG_IGN)
    return;
  sigaction(signal_number, &action, nullptr);
}

} // namespace

void host_start() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  for (const int signal_number : interruption_signals)
    install_interruption_handler(signal_number);
}

std::vector<Text> host_arguments(int argc, char **argv) {
  return std::vector<Text>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool console_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

} // namespace morvane
