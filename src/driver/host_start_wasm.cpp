#include "driver/host_start.h"

#include <emscripten/emscripten.h>

namespace morvane {

namespace {

// Whether the standard output of Node's own process is a terminal: emscripten's file system
// calls every standard stream a terminal. In a browser the console goes to the page.
EM_JS(bool, standard_output_is_terminal, (), {
  if (typeof process == 'undefined' || !process.versions || !process.versions.node)
    return false;
  return require('tty').isatty(1);
});

} // namespace

// A WebAssembly module has no signals: a full disk shows as a failed write already, and an
// interruption ends Node's process, or the page's worker, at once.
void host_start() {}

std::vector<Text> host_arguments(int argc, char **argv) {
  return std::vector<Text>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool console_is_terminal() {
  return standard_output_is_terminal();
}

} // namespace morvane
