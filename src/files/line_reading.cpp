#include "files/file_table.h"
#include "files/line_files.h"
#include "files/paths.h"

#include <cstring>

// Reading a line file: the read-ahead block, the line-end decision, and lines handed back where
// they stand in the block when they lie whole in it.

namespace morvane {

namespace {

constexpr unsigned char end_of_data = 0x1A;
constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';

// Reads the next block; false when nothing more can be read (the physical end, or the 1Ah).
bool refill(LineFile &file) {
  if (file.no_more_data)
    return false;
  std::size_t size = 0;
  const int failure_number =
      file.reads_by_position
          ? host_read_at(file.host, file.read_offset, file.buffer.data(), block_size, size)
          : host_read(file.host, file.buffer.data(), block_size, size);
  if (failure_number != 0)
    raise_failure(failure_number, read_refused);
  file.held_offset = file.read_offset;
  file.read_offset += static_cast<std::int64_t>(size);
  file.held_start = 0;
  const void *const marker = std::memchr(file.buffer.data(), end_of_data, size);
  file.held_end =
      marker == nullptr
          ? size
          : static_cast<std::size_t>(static_cast<const char *>(marker) - file.buffer.data());
  file.no_more_data = marker != nullptr || size == 0;
  return file.held_end > 0;
}

bool has_byte(LineFile &file) {
  return file.held_start < file.held_end || refill(file);
}

// True when a CR lies in the file from `offset` on, in front of its first 1Ah. A file that
// cannot be read from an offset (a pipe) is taken to hold one, which keeps the CR rule.
bool file_holds_carriage_return(HostFile host, std::int64_t offset) {
  std::vector<char> block(block_size);
  for (;;) {
    std::size_t size = 0;
    if (host_read_at(host, offset, block.data(), block_size, size) != 0)
      return true;
    if (size == 0)
      return false;
    const void *const marker = std::memchr(block.data(), end_of_data, size);
    const std::size_t data_size =
        marker == nullptr
            ? size
            : static_cast<std::size_t>(static_cast<const char *>(marker) - block.data());
    if (std::memchr(block.data(), carriage_return, data_size) != nullptr)
      return true;
    if (marker != nullptr)
      return false;
    offset += static_cast<std::int64_t>(size);
  }
}

// The first line end in `bytes` while the file's line end is not known yet, deciding it when an
// LF comes before any CR.
const char *first_line_end(LineFile &file, std::string_view bytes) {
  const auto *const cr =
      static_cast<const char *>(std::memchr(bytes.data(), carriage_return, bytes.size()));
  const std::size_t before_cr =
      cr == nullptr ? bytes.size() : static_cast<std::size_t>(cr - bytes.data());
  const auto *const lf = static_cast<const char *>(std::memchr(bytes.data(), line_feed, before_cr));
  if (lf == nullptr) {
    if (cr != nullptr)
      file.line_end = LineEnd::by_carriage_return;
    return cr;
  }
  const bool holds_cr = cr != nullptr || (!file.no_more_data &&
                                          file_holds_carriage_return(file.host, file.read_offset));
  file.line_end = holds_cr ? LineEnd::by_carriage_return : LineEnd::by_line_feed;
  return holds_cr ? cr : lf;
}

inline const char *find_line_end(LineFile &file, std::string_view bytes) {
  switch (file.line_end) {
  case LineEnd::by_carriage_return:
    return static_cast<const char *>(std::memchr(bytes.data(), carriage_return, bytes.size()));
  case LineEnd::by_line_feed:
    return static_cast<const char *>(std::memchr(bytes.data(), line_feed, bytes.size()));
  case LineEnd::undecided:
    break;
  }
  return first_line_end(file, bytes);
}

// Moves past a line of `length` bytes held from `held_start` on and its line end `line_end`, and
// past the LF that may follow a CR, which may lie in the next block.
void step_over_line(LineFile &file, std::size_t length, char line_end) {
  file.held_start += length + 1;
  if (line_end == carriage_return && has_byte(file) && file.buffer[file.held_start] == line_feed)
    ++file.held_start;
}

// The bytes held from `held_start` on.
std::string_view held_bytes(const LineFile &file) {
  return {file.buffer.data() + file.held_start, file.held_end - file.held_start};
}

// Collects a line that the end of the read-ahead cuts, piece by piece, in `line`; so also a line
// whose CR is the last byte held, since looking for its LF refills the buffer.
std::string_view collect_line(LineFile &file) {
  Text &collected = file.line;
  collected.clear();
  for (;;) {
    if (!has_byte(file)) {
      if (collected.empty())
        raise_failure(failure::read_past_end, read_line_past_end);
      return collected;
    }
    const std::string_view held = held_bytes(file);
    const char *const line_end = find_line_end(file, held);
    const std::size_t piece =
        line_end == nullptr ? held.size() : static_cast<std::size_t>(line_end - held.data());
    if (collected.size() + piece > static_cast<std::size_t>(max_text_length))
      raise_failure(failure::text_too_long, read_line_too_long);
    collected.append(held.data(), piece);
    if (line_end == nullptr) {
      file.held_start = file.held_end;
      continue;
    }
    step_over_line(file, piece, *line_end);
    return collected;
  }
}

// The line end not decided yet, or fewer than two bytes held, or no line end in front of the
// last byte held: the line is found as the first line of a file is, or collected. Out of line,
// so that `read_line` saves few registers.
[[gnu::noinline]] std::string_view read_held_or_collected_line(LineFile &file) {
  if (!has_byte(file))
    return collect_line(file);
  const std::string_view held = held_bytes(file);
  const char *const line_end = find_line_end(file, held);
  if (line_end == nullptr || line_end == &held.back())
    return collect_line(file);
  const auto piece = static_cast<std::size_t>(line_end - held.data());
  if (piece > static_cast<std::size_t>(max_text_length))
    raise_failure(failure::text_too_long, read_line_too_long);
  step_over_line(file, piece, *line_end);
  return held.substr(0, piece);
}

// A line that lies whole in the read-ahead, in front of its last byte, is handed back where it
// stands there; any other is collected. The file's line end decided and two bytes held, a line
// end in front of the last byte is looked for at once, the rest out of line (workload 3-10:
// 269.1 M instructions a run before, 242.8 M after).
inline std::string_view read_held_line(LineFile &file) {
  const std::size_t held_size = file.held_end - file.held_start;
  if (file.line_end != LineEnd::undecided && held_size >= 2) {
    const auto end_byte = static_cast<char>(file.line_end);
    const auto *const line_end = static_cast<const char *>(
        std::memchr(file.buffer.data() + file.held_start, end_byte, held_size - 1));
    if (line_end != nullptr) {
      const char *const held = file.buffer.data() + file.held_start;
      const auto piece = static_cast<std::size_t>(line_end - held);
      if (piece > static_cast<std::size_t>(max_text_length))
        raise_failure(failure::text_too_long, read_line_too_long);
      // The byte after a line end in front of the last is held, so the LF after a CR is looked at
      // in place, without the refill check of `step_over_line` (workload 3-10:
      // 205.2 M instructions a run with that call, 189.4 M without).
      const bool lf_follows = end_byte == carriage_return && line_end[1] == line_feed;
      file.held_start += piece + 1 + (lf_follows ? 1 : 0);
      return {held, piece};
    }
  }
  return read_held_or_collected_line(file);
}

constexpr OpenChecks read_line_checks{read_line_bad_number, read_line_not_open,
                                      read_line_wrong_direction};

} // namespace

void open_input(std::string_view path, int file_number) {
  check_open_path(path, open_input_bad_path);
  LineFile &file = free_file(file_number, {open_input_bad_number, open_input_already_open});
  const Text resolved = resolve_path(path);
  HostFile host;
  if (const int failure_number = host_open_for_reading(resolved, host))
    raise_failure(failure_number, open_input_refused);
  HostStatus status;
  if (const int failure_number = host_status(host, status))
    close_and_raise(host, failure_number, open_input_status);
  // A directory opens for reading on some hosts, but it is no file.
  if (status.is_directory)
    close_and_raise(host, failure::access_denied, open_input_directory);
  begin_file(file, host, Direction::input);
}

std::string_view read_line(int file_number) {
  return read_held_line(open_file(file_number, Direction::input, read_line_checks));
}

CheckedInput checked_input(int file_number) {
  return {&open_file(file_number, Direction::input, read_line_checks)};
}

// The checks of the file number left out: workload 3-10 216.7 M instructions a run before,
// 189.4 M after.
std::string_view read_checked_line(CheckedInput input) {
  return read_held_line(*input.file);
}

bool find_input_status(CheckedInput input, HostStatus &status) {
  return host_status(input.file->host, status) == 0;
}

LinePlace next_line_place(CheckedInput input) {
  const LineFile &file = *input.file;
  return {file.held_offset + static_cast<std::int64_t>(file.held_start),
          static_cast<char>(file.line_end)};
}

// Within the block held the reading goes on from the place; elsewhere the next block is read
// from there.
void go_to_line(CheckedInput input, LinePlace place) {
  LineFile &file = *input.file;
  const std::int64_t next = file.held_offset + static_cast<std::int64_t>(file.held_start);
  if (place.offset == next)
    return;
  if (place.line_end != 0)
    file.line_end = static_cast<LineEnd>(place.line_end);
  const std::int64_t held_end = file.held_offset + static_cast<std::int64_t>(file.held_end);
  if (place.offset > next && place.offset < held_end) {
    file.held_start = static_cast<std::size_t>(place.offset - file.held_offset);
    return;
  }
  file.held_start = 0;
  file.held_end = 0;
  file.no_more_data = false;
  file.read_offset = place.offset;
  file.held_offset = place.offset;
  file.reads_by_position = true;
}

bool at_end(int file_number) {
  LineFile &file = open_file(file_number, Direction::input,
                             {at_end_bad_number, at_end_not_open, at_end_wrong_direction});
  return !has_byte(file);
}

} // namespace morvane
