#pragma once

// What the fuzz targets share: the way line files split a file into lines, written out plainly
// as the model the tool is checked against, scratch directories, and checks that stop the fuzzer
// with the input that broke them.

#include "text/numbers.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvane::fuzz {

// The lines of a file as they are read: everything in front of the first 1Ah byte, split at each
// CR, one LF directly behind a CR belonging to that line end. Data without any CR is split at
// each LF instead. A last line without a line end is a line; nothing after the last line end is
// not.
std::vector<std::string> split_lines(std::string_view bytes);

// The whole number nearest to `value`, ties to even; false when it lies outside -32768 to 32767.
// It is round_to_integer's, which fuzz_text_value checks against a rounding of its own.
bool nearest_integer(Real value, int &result);

// A fresh, empty directory in /dev/shm, or in /tmp where there is none.
std::string make_scratch_directory();

// A scratch directory for the whole fuzzing process, made and opened at the first call and
// removed with everything in it when the process exits.
struct ProcessScratch {
  std::string path;
  int fd = -1;
};
const ProcessScratch &process_scratch();

// Removes `path` with everything in it.
void remove_directory(const std::string &path);

// Writes `bytes` as the whole content of the file `name` in the directory `directory_fd`.
void write_whole_file(int directory_fd, const std::string &name, std::string_view bytes);

// The whole content of the file `name` in the directory `directory_fd`.
std::string read_whole_file(int directory_fd, const std::string &name);

// The names of the entries of the directory `path`, sorted.
std::vector<std::string> entries_of(const std::string &path);

// Stops the run with `what` on the error stream, so the fuzzer keeps the input.
[[noreturn]] void fail(std::string_view what);

inline void check(bool holds, std::string_view what) {
  if (!holds)
    fail(what);
}

} // namespace morvane::fuzz
