#include "driver/file_names.h"
#include "driver/host_start.h"
#include "driver/main_sequence.h"

#include <iostream>
#include <span>

int main(int argc, char **argv) {
  morvane::host_start();
  std::ios::sync_with_stdio(false);
  const auto arguments = std::span<const char *const>(argv + 1, static_cast<size_t>(argc - 1));
  const morvane::Text tail = morvane::command_tail_from(arguments);
  return morvane::run_morvane(tail, "", std::cout, morvane::console_is_terminal());
}
