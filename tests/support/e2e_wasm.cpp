#include "support/e2e.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <stdexcept>

namespace morvane::testing {

namespace {

// Runs `words` (`count` of them) in `directory` through Node's child processes, its standard
// output caught: the bytes in a buffer from malloc, at `*output`, `*output_size` long. Gives the
// exit status, or 128 + the number of the signal that ended it.
EM_JS(int, spawn_in_directory,
      (const char *const *words, int count, const char *directory, char **output, int *output_size),
      {
        const argv = [];
        for (let k = 0; k < count; ++k)
          argv.push(UTF8ToString(HEAPU32[(words >> 2) + k]));
        // A run that hangs ends with SIGALRM instead of holding up the whole suite.
        const run = require('child_process').spawnSync(argv[0], argv.slice(1), {
          cwd : UTF8ToString(directory),
          stdio : [ 'ignore', 'pipe', 'inherit' ],
          maxBuffer : 1 << 30,
          timeout : 120000,
          killSignal : 'SIGALRM'
        });
        if (run.error && !run.signal)
          return -1;
        const bytes = run.stdout || new Uint8Array(0);
        const buffer = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, buffer);
        HEAPU32[output >> 2] = buffer;
        HEAP32[output_size >> 2] = bytes.length;
        if (run.signal)
          return 128 + require('os').constants.signals[run.signal];
        return run.status;
      });

} // namespace

RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit) {
  if (file_size_limit > 0)
    throw std::runtime_error(missing_facility(Facility::file_size_limit));
  std::vector<std::string> words = tool_command();
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<const char *> pointers;
  for (const std::string &word : words)
    pointers.push_back(word.c_str());
  char *output = nullptr;
  int output_size = 0;
  RunResult result;
  result.exit_status = spawn_in_directory(pointers.data(), static_cast<int>(pointers.size()),
                                          directory.c_str(), &output, &output_size);
  if (result.exit_status < 0)
    throw std::runtime_error("Node could not start " + words.front());
  result.console.assign(output, static_cast<std::size_t>(output_size));
  std::free(output);
  return result;
}

} // namespace morvane::testing
