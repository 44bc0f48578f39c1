/*
 * Prepares the host, joins the arguments into one command tail and returns the status of the run
 * as the exit code.
 */
#include "driver/file_names.h"
#include "driver/host_start.h"
#include "driver/main_sequence.h"

#include <iostream>
#include <vector>

int main(int argc, char **argv) {
  morvane::host_start();
  std::ios::sync_with_stdio(false);
  const std::vector<morvane::Text> arguments = morvane::host_arguments(argc, argv);
  // Points into `arguments`, which must stay unchanged until the tail is built.
  std::vector<const char *> words;
  for (const morvane::Text &argument : arguments)
    words.push_back(argument.c_str());
  const morvane::Text tail = morvane::command_tail_from(words);
  return morvane::run_morvane(tail, "", std::cout, morvane::console_is_terminal());
}
