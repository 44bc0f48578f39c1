#pragma once

// Starting the tool in a child process a POSIX test has forked and prepared.

#include "support/e2e.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace morvane::testing {

// Replaces the child by the tool with `argument` as its command tail. A run that hangs ends by an
// alarm after two minutes, which the test sees as its end by SIGALRM.
[[noreturn]] inline void exec_tool(const std::string &argument) {
  std::vector<std::string> words = tool_command();
  words.push_back(argument);
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  alarm(120);
  execv(argv.front(), argv.data());
  _exit(127);
}

} // namespace morvane::testing
