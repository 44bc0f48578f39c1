#include "files/line_files.h"

#include "files/paths.h"
#include "text/failure.h"
#include "text/print_forms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

enum Position : int {
  open_input_bad_path = 300,
  open_input_bad_number = 301,
  open_input_already_open = 302,
  open_input_refused = 303,
  open_input_status = 304,
  open_input_directory = 305,
  open_output_bad_path = 310,
  open_output_bad_number = 311,
  open_output_already_open = 312,
  open_output_status = 313,
  open_output_read_only = 314,
  open_output_truncate = 315,
  open_output_existing_refused = 316,
  open_output_create_refused = 317,
  open_output_reopen_refused = 318,
  open_output_not_a_file = 319,
  open_output_opened_not_a_file = 320,
  open_new_bad_number = 321,
  open_new_already_open = 322,
  close_refused = 325,
  held_output_refused = 326,
  read_refused = 330,
  delete_empty_path = 335,
  delete_status = 336,
  delete_not_a_file = 337,
  delete_read_only = 338,
  delete_refused = 339,
  rename_old_bad_path = 340,
  rename_new_bad_path = 341,
  rename_old_status = 342,
  rename_refused = 344,
  delete_link_status = 345,
  delete_link_refused = 346,
  read_line_bad_number = 350,
  read_line_not_open = 351,
  read_line_wrong_direction = 352,
  read_line_past_end = 353,
  read_line_too_long = 354,
  at_end_bad_number = 356,
  at_end_not_open = 357,
  at_end_wrong_direction = 358,
  write_item_bad_number = 360,
  write_item_not_open = 361,
  write_item_wrong_direction = 362,
  write_item_refused = 363,
  next_zone_bad_number = 364,
  next_zone_not_open = 365,
  next_zone_wrong_direction = 366,
  next_zone_refused = 367,
  write_number_bad_number = 368,
  write_number_not_open = 369,
  write_number_wrong_direction = 370,
  write_number_refused = 371,
  write_using_bad_number = 372,
  write_using_not_open = 373,
  write_using_wrong_direction = 374,
  write_using_refused = 375,
  end_line_bad_number = 376,
  end_line_not_open = 377,
  end_line_wrong_direction = 378,
  end_line_refused = 379,
};

// Where the checks of a file number about to be opened raise.
struct FreeChecks {
  Position bad_number;
  Position already_open;
};

// Where the checks of an open file's number raise.
struct OpenChecks {
  Position bad_number;
  Position not_open;
  Position wrong_direction;
};

constexpr int zone_width = 14;
constexpr int highest_file_number = 2;
constexpr unsigned char end_of_data = 0x1A;

// Input is read, and output written, in blocks of this size.
constexpr std::size_t block_size = 64 * 1024;
constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr std::string_view zone_blanks = "              ";
static_assert(zone_blanks.size() == zone_width);

enum class Direction { closed, input, output };

// What ends a line of an input file. A file with no CR before its end-of-data marker was
// written on a host that ends lines with LF alone; it is read by LF. Decided at the first CR or
// LF of the file.
enum class LineEnd { undecided, by_carriage_return, by_line_feed };

struct LineFile {
  HostFile host;
  Direction direction = Direction::closed;
  // Input: the read-ahead bytes, from `held_start` to `held_end`, which stops in front of a 1Ah.
  // Output: the bytes not yet written, `held_end` of them.
  std::vector<char> buffer;
  std::size_t held_start = 0;
  std::size_t held_end = 0;
  bool no_more_data = false;    // input: the physical end or the 1Ah is in the buffer
  std::int64_t read_offset = 0; // input: where the next block starts in the file
  LineEnd line_end = LineEnd::undecided;
  Text line;                // input: a line cut by the end of a block, collected
  std::uint16_t column = 0; // output: bytes written since the last line end
};

std::array<LineFile, highest_file_number> line_files;

void check_open_path(std::string_view path, Position position) {
  if (path.empty() || path.find_first_of("*?") != std::string_view::npos)
    raise_failure(failure::bad_path, position);
}

bool is_valid_file_number(int file_number) {
  return file_number >= 1 && file_number <= highest_file_number;
}

bool is_free_file_number(int file_number) {
  return is_valid_file_number(file_number) &&
         line_files[static_cast<std::size_t>(file_number - 1)].direction == Direction::closed;
}

LineFile &free_file(int file_number, FreeChecks checks) {
  if (!is_valid_file_number(file_number))
    raise_failure(failure::file_not_open, checks.bad_number);
  LineFile &file = line_files[static_cast<std::size_t>(file_number - 1)];
  if (file.direction != Direction::closed)
    raise_failure(failure::file_already_open, checks.already_open);
  return file;
}

LineFile &open_file(int file_number, Direction direction, OpenChecks checks) {
  if (!is_valid_file_number(file_number))
    raise_failure(failure::file_not_open, checks.bad_number);
  LineFile &file = line_files[static_cast<std::size_t>(file_number - 1)];
  if (file.direction == Direction::closed)
    raise_failure(failure::file_not_open, checks.not_open);
  if (file.direction != direction)
    raise_failure(failure::wrong_direction, checks.wrong_direction);
  return file;
}

void begin_file(LineFile &file, HostFile host, Direction direction) {
  file.host = host;
  file.direction = direction;
  if (file.buffer.size() < block_size)
    file.buffer.resize(block_size);
  file.held_start = 0;
  file.held_end = 0;
  file.no_more_data = false;
  file.read_offset = 0;
  file.line_end = LineEnd::undecided;
  file.column = 0;
}

// Closes a file that failed a check on its way to being opened, and raises that failure.
[[noreturn]] void close_and_raise(HostFile &host, int failure_number, Position position) {
  host_close(host);
  raise_failure(failure_number, position);
}

// ---- Reading

// Reads the next block; false when nothing more can be read (the physical end, or the 1Ah).
bool refill(LineFile &file) {
  if (file.no_more_data)
    return false;
  std::size_t size = 0;
  if (const int failure_number = host_read(file.host, file.buffer.data(), block_size, size))
    raise_failure(failure_number, read_refused);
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

void skip_line_feed(LineFile &file) {
  if (has_byte(file) && file.buffer[file.held_start] == line_feed)
    ++file.held_start;
}

// ---- Writing

// Writes out the held output bytes; 0, or the failure number of a write that failed, after
// which the bytes not stored are dropped: a later close must not try them again.
int write_out(LineFile &file) {
  const int failure_number = host_write(file.host, file.buffer.data(), file.held_end);
  file.held_end = 0;
  return failure_number;
}

// Most items are a few bytes (a number's form, a line end): they are copied in two overlapping
// pieces of a fixed size, plain moves, since a call to memcpy costs more than such a copy.
constexpr std::size_t short_item = 16;

template <std::size_t piece> void copy_in_two(char *to, const char *from, std::size_t size) {
  std::memcpy(to, from, piece);
  std::memcpy(to + size - piece, from + size - piece, piece);
}

void copy_short(char *to, const char *from, std::size_t size) {
  if (size >= 8)
    copy_in_two<8>(to, from, size);
  else if (size >= 4)
    copy_in_two<4>(to, from, size);
  else if (size >= 2)
    copy_in_two<2>(to, from, size);
  else if (size == 1)
    *to = *from;
}

// An item that fits in front of the block's end is only copied; one that fills the block has it
// written out.
void write_bytes(LineFile &file, std::string_view bytes, Position position) {
  file.column = static_cast<std::uint16_t>(file.column + bytes.size());
  if (bytes.size() < block_size - file.held_end) {
    char *const to = file.buffer.data() + file.held_end;
    if (bytes.size() <= short_item)
      copy_short(to, bytes.data(), bytes.size());
    else
      std::memcpy(to, bytes.data(), bytes.size());
    file.held_end += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    const std::size_t piece = std::min(block_size - file.held_end, bytes.size());
    std::memcpy(file.buffer.data() + file.held_end, bytes.data(), piece);
    file.held_end += piece;
    bytes.remove_prefix(piece);
    if (file.held_end < block_size)
      continue;
    const int failure_number = write_out(file);
    if (failure_number != 0)
      raise_failure(failure_number, position);
  }
}

// Closes `file`, writing out what it holds first; 0 or the failure number of that write-out.
int close_file(LineFile &file) {
  if (file.direction == Direction::closed)
    return 0;
  const bool is_output = file.direction == Direction::output;
  int failure_number = is_output ? write_out(file) : 0;
  // A file system that stores data late reports a failed store when the file is closed.
  const int close_failure = host_close(file.host);
  if (is_output && failure_number == 0)
    failure_number = close_failure;
  file.direction = Direction::closed;
  file.held_start = 0;
  file.held_end = 0;
  return failure_number;
}

// What an output open does to an existing file's contents.
enum class Contents { emptied, kept };

// Opens the existing regular file `resolved` for writing, emptying it or not; false, with
// nothing opened, when there is no entry of that name. A read-only file is refused before anything
// is cut. Anything else of that name (a symbolic link, a FIFO, a device, a directory) is refused
// without being opened for writing, so nothing elsewhere is written through it or waited on.
bool open_existing_for_output(const Text &resolved, Contents contents, HostFile &file) {
  HostStatus entry;
  const int entry_failure = host_path_status(resolved, Links::not_followed, entry);
  if (entry_failure == failure::file_not_found || entry_failure == failure::path_not_found)
    return false;
  if (entry_failure != 0)
    raise_failure(entry_failure, open_output_status);
  if (!entry.is_regular_file)
    raise_failure(failure::access_denied, open_output_not_a_file);
  if (const int failure_number = host_open_for_writing(resolved, file)) {
    // Gone since it was looked at: created below, as a missing file is.
    if (failure_number == failure::file_not_found)
      return false;
    raise_failure(failure_number, open_output_existing_refused);
  }
  HostStatus status;
  if (const int failure_number = host_status(file, status))
    close_and_raise(file, failure_number, open_output_status);
  // Another entry may have taken the name between the look and the open.
  if (!status.is_regular_file)
    close_and_raise(file, failure::access_denied, open_output_opened_not_a_file);
  if (status.is_read_only)
    close_and_raise(file, failure::access_denied, open_output_read_only);
  if (contents == Contents::kept)
    return true;
  if (const int failure_number = host_truncate(file))
    close_and_raise(file, failure_number, open_output_truncate);
  return true;
}

// Opens the file `resolved` for output: an existing regular file, or a new one.
HostFile open_for_output(const Text &resolved, Contents contents) {
  HostFile file;
  if (open_existing_for_output(resolved, contents, file))
    return file;
  const int create_failure = host_create_exclusively(resolved, file);
  if (create_failure == 0)
    return file;
  if (create_failure != failure::file_exists)
    raise_failure(create_failure, open_output_create_refused);
  // An entry made meanwhile: used as an existing one would be, or refused as such.
  if (!open_existing_for_output(resolved, contents, file))
    raise_failure(failure::file_not_found, open_output_reopen_refused);
  return file;
}

void open_output_as(std::string_view path, int file_number, Contents contents) {
  check_open_path(path, open_output_bad_path);
  LineFile &file = free_file(file_number, {open_output_bad_number, open_output_already_open});
  const HostFile host = open_for_output(resolve_path(path), contents);
  begin_file(file, host, Direction::output);
}

bool fits_rename(std::string_view path) {
  constexpr std::size_t longest_rename_path = 127;
  return path.size() <= longest_rename_path && path.find_first_of("*?") == std::string_view::npos;
}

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

void open_output(std::string_view path, int file_number) {
  open_output_as(path, file_number, Contents::emptied);
}

void open_output_keeping_contents(std::string_view path, int file_number) {
  open_output_as(path, file_number, Contents::kept);
}

int create_new_file(std::string_view path, NewFile &created) {
  // A case variant of the name resolves to that existing entry, and so is taken too.
  created = NewFile{HostFile{}, resolve_path(path)};
  return host_create_exclusively(created.resolved_path, created.file);
}

void open_new_output(NewFile &created, int file_number) {
  if (!is_free_file_number(file_number)) {
    host_close(created.file);
    host_delete(created.resolved_path);
  }
  LineFile &file = free_file(file_number, {open_new_bad_number, open_new_already_open});
  begin_file(file, created.file, Direction::output);
  created.file = HostFile{};
}

void close_all() {
  int failure_number = 0;
  for (LineFile &file : line_files) {
    const int file_failure = close_file(file);
    if (failure_number == 0)
      failure_number = file_failure;
  }
  if (failure_number != 0)
    raise_failure(failure_number, close_refused);
}

void close_all_quietly() noexcept {
  for (LineFile &file : line_files)
    close_file(file);
}

RunTimeFailure close_all_after_failure(const RunTimeFailure &raised) noexcept {
  RunTimeFailure failure = raised;
  bool write_out_failed = false;
  for (LineFile &file : line_files) {
    const bool holds_output = file.direction == Direction::output && file.held_end > 0;
    const int file_failure = close_file(file);
    if (holds_output && file_failure != 0 && !write_out_failed) {
      failure = RunTimeFailure{file_failure, held_output_refused};
      write_out_failed = true;
    }
  }
  return failure;
}

void delete_file(std::string_view path) {
  if (path.empty())
    raise_failure(failure::illegal_argument, delete_empty_path);
  const Text resolved = resolve_path(path);
  HostStatus status;
  if (int failure_number = host_path_status(resolved, Links::followed, status)) {
    if (failure_number == failure::path_not_found)
      failure_number = failure::file_not_found;
    raise_failure(failure_number, delete_status);
  }
  if (!status.is_regular_file)
    raise_failure(failure::file_not_found, delete_not_a_file);
  // Root may delete anything; a file without its owner's write permission is read-only here.
  if (status.is_read_only)
    raise_failure(failure::access_denied, delete_read_only);
  if (const int failure_number = host_delete(resolved))
    raise_failure(failure_number, delete_refused);
}

void delete_if_link(std::string_view path) {
  const Text resolved = resolve_path(path);
  HostStatus status;
  const int failure_number = host_path_status(resolved, Links::not_followed, status);
  if (failure_number == failure::file_not_found || failure_number == failure::path_not_found)
    return;
  if (failure_number != 0)
    raise_failure(failure_number, delete_link_status);
  if (!status.is_symbolic_link)
    return;
  if (const int delete_failure = host_delete(resolved))
    raise_failure(delete_failure, delete_link_refused);
}

void rename_file(std::string_view old_path, std::string_view new_path) {
  if (!fits_rename(old_path))
    raise_failure(failure::bad_path, rename_old_bad_path);
  if (!fits_rename(new_path))
    raise_failure(failure::bad_path, rename_new_bad_path);
  const Text resolved_old = resolve_path(old_path);
  HostStatus status;
  if (int failure_number = host_path_status(resolved_old, Links::not_followed, status)) {
    if (failure_number == failure::path_not_found)
      failure_number = failure::file_not_found;
    raise_failure(failure_number, rename_old_status);
  }
  // A case variant of the new name resolves to that existing entry, so it counts as existing.
  const Text resolved_new = resolve_path(new_path);
  if (const int failure_number = host_rename_without_replacing(resolved_old, resolved_new))
    raise_failure(failure_number, rename_refused);
}

namespace {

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
    const std::string_view held(file.buffer.data() + file.held_start,
                                file.held_end - file.held_start);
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
    file.held_start += piece + 1;
    if (*line_end == carriage_return)
      skip_line_feed(file);
    return collected;
  }
}

} // namespace

// A line that lies whole in the read-ahead, in front of its last byte, is handed back where it
// stands there; any other is collected.
std::string_view read_line(int file_number) {
  LineFile &file = open_file(file_number, Direction::input,
                             {read_line_bad_number, read_line_not_open, read_line_wrong_direction});
  if (!has_byte(file))
    return collect_line(file);
  const std::string_view held(file.buffer.data() + file.held_start,
                              file.held_end - file.held_start);
  const char *const line_end = find_line_end(file, held);
  if (line_end == nullptr || line_end == &held.back())
    return collect_line(file);
  const auto piece = static_cast<std::size_t>(line_end - held.data());
  if (piece > static_cast<std::size_t>(max_text_length))
    raise_failure(failure::text_too_long, read_line_too_long);
  file.held_start += piece + 1;
  if (*line_end == carriage_return && file.buffer[file.held_start] == line_feed)
    ++file.held_start;
  return held.substr(0, piece);
}

bool at_end(int file_number) {
  LineFile &file = open_file(file_number, Direction::input,
                             {at_end_bad_number, at_end_not_open, at_end_wrong_direction});
  return !has_byte(file);
}

void write_item(int file_number, std::string_view text) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_item_bad_number, write_item_not_open, write_item_wrong_direction});
  write_bytes(file, text, write_item_refused);
}

void next_zone(int file_number) {
  LineFile &file = open_file(file_number, Direction::output,
                             {next_zone_bad_number, next_zone_not_open, next_zone_wrong_direction});
  const std::size_t blanks = zone_width - file.column % zone_width;
  write_bytes(file, zone_blanks.substr(0, blanks), next_zone_refused);
}

void write_number(int file_number, Integer value) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_number_bad_number, write_number_not_open, write_number_wrong_direction});
  write_bytes(file, print_form_buffer(value).text(), write_number_refused);
}

void write_using(int file_number, std::string_view pattern, Integer value) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_using_bad_number, write_using_not_open, write_using_wrong_direction});
  const FormBuffer form = patterned_form_buffer(pattern, value);
  for (std::size_t blanks = form.leading_blanks; blanks > 0;) {
    const std::size_t piece = std::min(blanks, zone_blanks.size());
    write_bytes(file, zone_blanks.substr(0, piece), write_using_refused);
    blanks -= piece;
  }
  write_bytes(file, form.text(), write_using_refused);
}

void end_line(int file_number) {
  LineFile &file = open_file(file_number, Direction::output,
                             {end_line_bad_number, end_line_not_open, end_line_wrong_direction});
  write_bytes(file, "\r\n", end_line_refused);
  file.column = 0;
}

} // namespace morvane
