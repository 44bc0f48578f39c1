// read_line and at_end over arbitrary bytes as a file. The lines read must be the file's lines
// as split_lines cuts them, at_end must say whether one is left, failure 62 must come exactly at
// the end, and failure 15 only for a line longer than 32750 bytes.
//
// Each input is read three times: as it stands; behind a line of 32742 bytes, so that its first
// line decides whether that line passes the longest text; and behind empty lines that put it
// across the boundary of the reader's 64 KiB blocks.

#include "fuzz_support.h"

#include "files/host_files.h"
#include "files/line_files.h"
#include "text/failure.h"
#include "text/text_ops.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace morvane::fuzz {

namespace {

constexpr int input_file = 1;
constexpr std::size_t read_block = 64 * 1024;
const std::string file_name = "LINES.TXT";

// Reads the file back through the line files and compares it with the model.
void check_reading(std::string_view bytes) {
  write_whole_file(process_scratch().fd, file_name, bytes);
  const std::vector<std::string> expected = split_lines(bytes);
  open_input(file_name, input_file);
  std::size_t index = 0;
  try {
    for (; index < expected.size(); ++index) {
      check(!at_end(input_file), "at_end is true with a line left");
      const std::string_view line = read_line(input_file);
      check(expected[index].size() <= max_text_length, "a line over 32750 bytes was read");
      check(line == expected[index], "read_line gave a line other than the file holds");
    }
    check(at_end(input_file), "at_end is false after the last line");
    check(at_end(input_file), "at_end moved the position");
    read_line(input_file);
    fail("read_line gave a line after the last one");
  } catch (const RunTimeFailure &failure) {
    close_all_quietly();
    if (index < expected.size()) {
      check(failure.failure_number == failure::text_too_long, "a line failed with other than 15");
      check(expected[index].size() > max_text_length, "failure 15 for a line within 32750 bytes");
      return;
    }
    check(failure.failure_number == failure::read_past_end, "the end failed with other than 62");
  }
}

bool has_carriage_return(std::string_view bytes) {
  const std::string_view data = bytes.substr(0, bytes.find('\x1a'));
  return data.find('\r') != std::string_view::npos;
}

// Lines of 4000 bytes or fewer with the input's own line end, ending a little before the block
// boundary.
std::string block_padding(std::string_view bytes) {
  const std::size_t before_boundary = std::min<std::size_t>(bytes.size() / 2, 64);
  const std::size_t length = read_block - before_boundary;
  const std::string line_end = has_carriage_return(bytes) ? "\r\n" : "\n";
  constexpr std::size_t padding_line = 4000;
  std::string padding;
  padding.reserve(length);
  while (length - padding.size() > padding_line + line_end.size())
    padding += std::string(padding_line, 'x') + line_end;
  const std::size_t left = length - padding.size();
  if (left < line_end.size())
    return padding + std::string(line_end.substr(0, left));
  return padding + std::string(left - line_end.size(), 'x') + line_end;
}

} // namespace

} // namespace morvane::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  using namespace morvane::fuzz;
  // Fuzzing anywhere else would write its files into the directory the fuzzer was started in.
  if (morvane::set_working_directory(process_scratch().path) != 0)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace morvane::fuzz;
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  constexpr std::size_t long_line_length = morvane::max_text_length - 8;
  check_reading(input);
  check_reading(std::string(long_line_length, 'x') + std::string(input));
  check_reading(block_padding(input) + std::string(input));
  return 0;
}
