#include "support/e2e.h"

#include <sstream>

#ifndef MORVANE_BINARY
#define MORVANE_BINARY "morvane"
#endif
// A cross-built tool runs through the emulator (Node for WebAssembly), given as its words
// separated by blanks.
#ifndef MORVANE_EMULATOR
#define MORVANE_EMULATOR ""
#endif

namespace morvane::testing {

std::vector<std::string> tool_command() {
  std::vector<std::string> words;
  std::istringstream emulator(MORVANE_EMULATOR);
  for (std::string word; emulator >> word;)
    words.push_back(word);
  words.push_back(MORVANE_BINARY);
  return words;
}

} // namespace morvane::testing
