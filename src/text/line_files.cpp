#include "text/line_files.h"

#include "text/failure.h"
#include "text/paths.h"
#include "text/print_forms.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane {

namespace {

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
  int fd = -1;
  Direction direction = Direction::closed;
  Text path; // as resolved
  // Input: the read-ahead bytes, from `held_start` to `held_end`, which stops in front of a 1Ah.
  // Output: the bytes not yet written, `held_end` of them.
  std::vector<char> buffer;
  std::size_t held_start = 0;
  std::size_t held_end = 0;
  bool no_more_data = false; // input: the physical end or the 1Ah is in the buffer
  off_t read_offset = 0;     // input: where the next block starts in the file
  LineEnd line_end = LineEnd::undecided;
  Text line;                // input: the line last read, reused from line to line
  std::uint16_t column = 0; // output: bytes written since the last line end
};

std::array<LineFile, highest_file_number> line_files;

void check_open_path(std::string_view path, int failure_position) {
  if (path.empty() || path.find_first_of("*?") != std::string_view::npos)
    raise_failure(failure::bad_path, failure_position);
}

bool is_valid_file_number(int file_number) {
  return file_number >= 1 && file_number <= highest_file_number;
}

LineFile &free_file(int file_number, int failure_position) {
  if (!is_valid_file_number(file_number))
    raise_failure(failure::file_not_open, failure_position);
  LineFile &file = line_files[static_cast<std::size_t>(file_number - 1)];
  if (file.direction != Direction::closed)
    raise_failure(failure::file_already_open, failure_position + 1);
  return file;
}

LineFile &open_file(int file_number, Direction direction, int failure_position) {
  if (!is_valid_file_number(file_number))
    raise_failure(failure::file_not_open, failure_position);
  LineFile &file = line_files[static_cast<std::size_t>(file_number - 1)];
  if (file.direction == Direction::closed)
    raise_failure(failure::file_not_open, failure_position + 1);
  if (file.direction != direction)
    raise_failure(failure::wrong_direction, failure_position + 2);
  return file;
}

void begin_file(LineFile &file, int fd, Direction direction, Text resolved_path) {
  file.fd = fd;
  file.direction = direction;
  file.path = std::move(resolved_path);
  if (file.buffer.size() < block_size)
    file.buffer.resize(block_size);
  file.held_start = 0;
  file.held_end = 0;
  file.no_more_data = false;
  file.read_offset = 0;
  file.line_end = LineEnd::undecided;
  file.column = 0;
}

bool is_read_only(const struct stat &status) {
  return (status.st_mode & S_IWUSR) == 0;
}

// ---- Reading

// Reads the next block; false when nothing more can be read (the physical end, or the 1Ah).
bool refill(LineFile &file) {
  if (file.no_more_data)
    return false;
  ssize_t count = 0;
  do
    count = read(file.fd, file.buffer.data(), block_size);
  while (count < 0 && errno == EINTR);
  if (count < 0)
    raise_failure(failure::device_failure, 330);
  file.read_offset += count;
  file.held_start = 0;
  const auto size = static_cast<std::size_t>(count);
  const void *const marker = std::memchr(file.buffer.data(), end_of_data, size);
  file.held_end =
      marker == nullptr
          ? size
          : static_cast<std::size_t>(static_cast<const char *>(marker) - file.buffer.data());
  file.no_more_data = marker != nullptr || count == 0;
  return file.held_end > 0;
}

bool has_byte(LineFile &file) {
  return file.held_start < file.held_end || refill(file);
}

// True when a CR lies in the file from `offset` on, in front of its first 1Ah. A file that
// cannot be read from an offset (a pipe) is taken to hold one, which keeps the CR rule.
bool file_holds_carriage_return(int fd, off_t offset) {
  std::vector<char> block(block_size);
  for (;;) {
    ssize_t count = 0;
    do
      count = pread(fd, block.data(), block_size, offset);
    while (count < 0 && errno == EINTR);
    if (count < 0)
      return true;
    if (count == 0)
      return false;
    const auto size = static_cast<std::size_t>(count);
    const void *const marker = std::memchr(block.data(), end_of_data, size);
    const std::size_t data_size =
        marker == nullptr
            ? size
            : static_cast<std::size_t>(static_cast<const char *>(marker) - block.data());
    if (std::memchr(block.data(), carriage_return, data_size) != nullptr)
      return true;
    if (marker != nullptr)
      return false;
    offset += count;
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
                                          file_holds_carriage_return(file.fd, file.read_offset));
  file.line_end = holds_cr ? LineEnd::by_carriage_return : LineEnd::by_line_feed;
  return holds_cr ? cr : lf;
}

const char *find_line_end(LineFile &file, std::string_view bytes) {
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
  std::size_t written = 0;
  int failure_number = 0;
  while (written < file.held_end) {
    const std::size_t wanted = file.held_end - written;
    const ssize_t count = write(file.fd, file.buffer.data() + written, wanted);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0) {
      failure_number = path_failure_number(errno, file.path);
      break;
    }
    // A write that stores fewer bytes than given has found the disk full.
    if (static_cast<std::size_t>(count) < wanted) {
      failure_number = failure::disk_full;
      break;
    }
    written += wanted;
  }
  file.held_end = 0;
  return failure_number;
}

void write_bytes(LineFile &file, std::string_view bytes, int failure_position) {
  file.column = static_cast<std::uint16_t>(file.column + bytes.size());
  while (!bytes.empty()) {
    const std::size_t piece = std::min(block_size - file.held_end, bytes.size());
    std::memcpy(file.buffer.data() + file.held_end, bytes.data(), piece);
    file.held_end += piece;
    bytes.remove_prefix(piece);
    if (file.held_end < block_size)
      continue;
    const int failure_number = write_out(file);
    if (failure_number != 0)
      raise_failure(failure_number, failure_position);
  }
}

// Closes `file`, writing out what it holds first; 0 or the failure number of that write-out.
int close_file(LineFile &file) {
  if (file.direction == Direction::closed)
    return 0;
  const bool is_output = file.direction == Direction::output;
  int failure_number = is_output ? write_out(file) : 0;
  // A file system that stores data late reports a failed store when the file is closed.
  if (close(file.fd) != 0 && is_output && failure_number == 0 && errno != EINTR)
    failure_number = path_failure_number(errno, file.path);
  file.fd = -1;
  file.direction = Direction::closed;
  file.path.clear();
  file.held_start = 0;
  file.held_end = 0;
  return failure_number;
}

// Opens the file `resolved` for output, emptying it: a file that exists is opened first, so
// that a read-only one is refused before anything is cut.
int open_for_output(const Text &resolved) {
  const int dir = working_directory();
  const int existing = openat(dir, resolved.c_str(), O_WRONLY | O_CLOEXEC);
  if (existing >= 0) {
    struct stat status {};
    if (fstat(existing, &status) != 0) {
      const int error_number = errno;
      close(existing);
      raise_failure(path_failure_number(error_number, resolved), 313);
    }
    if (is_read_only(status)) {
      close(existing);
      raise_failure(failure::access_denied, 314);
    }
    if (S_ISREG(status.st_mode) && ftruncate(existing, 0) != 0) {
      const int error_number = errno;
      close(existing);
      raise_failure(path_failure_number(error_number, resolved), 315);
    }
    return existing;
  }
  if (errno != ENOENT)
    raise_failure(path_failure_number(errno, resolved), 316);
  const int created = openat(dir, resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (created >= 0)
    return created;
  if (errno != EEXIST)
    raise_failure(path_failure_number(errno, resolved), 317);
  // A dangling symbolic link, or a file made meanwhile: open it as an ordinary create would.
  const int fd = openat(dir, resolved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    raise_failure(path_failure_number(errno, resolved), 318);
  return fd;
}

int rename_failure_number(int error_number, const Text &resolved_new_path) {
  if (error_number == EEXIST || error_number == ENOTEMPTY)
    return failure::file_exists;
  return path_failure_number(error_number, resolved_new_path);
}

// The rename for a file system that refuses the no-replace flag: a new link fails, touching
// nothing, when the new name exists.
void link_then_unlink(const Text &resolved_old_path, const Text &resolved_new_path) {
  const int dir = working_directory();
  if (linkat(dir, resolved_old_path.c_str(), dir, resolved_new_path.c_str(), 0) != 0)
    raise_failure(rename_failure_number(errno, resolved_new_path), 346);
  if (unlinkat(dir, resolved_old_path.c_str(), 0) != 0)
    raise_failure(path_failure_number(errno, resolved_old_path), 347);
}

bool fits_rename(std::string_view path) {
  constexpr std::size_t longest_rename_path = 127;
  return path.size() <= longest_rename_path && path.find_first_of("*?") == std::string_view::npos;
}

} // namespace

void open_input(std::string_view path, int file_number) {
  check_open_path(path, 300);
  LineFile &file = free_file(file_number, 301);
  Text resolved = resolve_path(path);
  const int fd = openat(working_directory(), resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    raise_failure(path_failure_number(errno, resolved), 303);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error_number = errno;
    close(fd);
    raise_failure(path_failure_number(error_number, resolved), 304);
  }
  // A directory opens for reading on this host, but it is no file.
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    raise_failure(failure::access_denied, 305);
  }
  begin_file(file, fd, Direction::input, std::move(resolved));
}

void open_output(std::string_view path, int file_number) {
  check_open_path(path, 310);
  LineFile &file = free_file(file_number, 311);
  Text resolved = resolve_path(path);
  const int fd = open_for_output(resolved);
  begin_file(file, fd, Direction::output, std::move(resolved));
}

NewFile create_new_file(std::string_view path, int failure_position) {
  // A case variant of the name resolves to that existing entry, and so is taken too.
  Text resolved = resolve_path(path);
  const int fd = openat(working_directory(), resolved.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EEXIST)
    raise_failure(path_failure_number(errno, resolved), failure_position);
  return {fd, std::move(resolved)};
}

bool open_new_output(std::string_view path, int file_number) {
  check_open_path(path, 320);
  LineFile &file = free_file(file_number, 321);
  NewFile created = create_new_file(path, 323);
  if (created.fd < 0)
    return false;
  begin_file(file, created.fd, Direction::output, std::move(created.resolved_path));
  return true;
}

void close_all() {
  int failure_number = 0;
  for (LineFile &file : line_files) {
    const int file_failure = close_file(file);
    if (failure_number == 0)
      failure_number = file_failure;
  }
  if (failure_number != 0)
    raise_failure(failure_number, 325);
}

void close_all_quietly() noexcept {
  for (LineFile &file : line_files)
    close_file(file);
}

void delete_file(std::string_view path) {
  if (path.empty())
    raise_failure(failure::illegal_argument, 335);
  const Text resolved = resolve_path(path);
  const int dir = working_directory();
  struct stat status {};
  if (fstatat(dir, resolved.c_str(), &status, 0) != 0) {
    const int error_number = errno;
    const bool missing = error_number == ENOENT || error_number == ENOTDIR;
    raise_failure(missing ? failure::file_not_found : path_failure_number(error_number, resolved),
                  336);
  }
  if (!S_ISREG(status.st_mode))
    raise_failure(failure::file_not_found, 337);
  // Root may delete anything; a file without its owner's write permission is read-only here.
  if (is_read_only(status))
    raise_failure(failure::access_denied, 338);
  if (unlinkat(dir, resolved.c_str(), 0) != 0)
    raise_failure(path_failure_number(errno, resolved), 339);
}

void rename_file(std::string_view old_path, std::string_view new_path) {
  if (!fits_rename(old_path))
    raise_failure(failure::bad_path, 340);
  if (!fits_rename(new_path))
    raise_failure(failure::bad_path, 341);
  const int dir = working_directory();
  const Text resolved_old = resolve_path(old_path);
  struct stat status {};
  if (fstatat(dir, resolved_old.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error_number = errno;
    const bool missing = error_number == ENOENT || error_number == ENOTDIR;
    raise_failure(
        missing ? failure::file_not_found : path_failure_number(error_number, resolved_old), 342);
  }
  // A case variant of the new name resolves to that existing entry, so it counts as existing.
  const Text resolved_new = resolve_path(new_path);
  if (renameat2(dir, resolved_old.c_str(), dir, resolved_new.c_str(), RENAME_NOREPLACE) == 0)
    return;
  const int error_number = errno;
  if (error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP) {
    link_then_unlink(resolved_old, resolved_new);
    return;
  }
  raise_failure(rename_failure_number(error_number, resolved_new), 344);
}

const Text &read_line(int file_number) {
  LineFile &file = open_file(file_number, Direction::input, 350);
  Text &line = file.line;
  line.clear();
  for (;;) {
    if (!has_byte(file)) {
      if (line.empty())
        raise_failure(failure::read_past_end, 353);
      return line;
    }
    const std::string_view held(file.buffer.data() + file.held_start,
                                file.held_end - file.held_start);
    const char *const line_end = find_line_end(file, held);
    const std::size_t piece =
        line_end == nullptr ? held.size() : static_cast<std::size_t>(line_end - held.data());
    if (line.size() + piece > static_cast<std::size_t>(max_text_length))
      raise_failure(failure::text_too_long, 354);
    line.append(held.data(), piece);
    if (line_end == nullptr) {
      file.held_start = file.held_end;
      continue;
    }
    file.held_start += piece + 1;
    if (*line_end == carriage_return)
      skip_line_feed(file);
    return line;
  }
}

bool at_end(int file_number) {
  LineFile &file = open_file(file_number, Direction::input, 356);
  return !has_byte(file);
}

void write_item(int file_number, std::string_view text) {
  LineFile &file = open_file(file_number, Direction::output, 360);
  write_bytes(file, text, 363);
}

void next_zone(int file_number) {
  LineFile &file = open_file(file_number, Direction::output, 364);
  const std::size_t blanks = zone_width - file.column % zone_width;
  write_bytes(file, zone_blanks.substr(0, blanks), 367);
}

void write_number(int file_number, Integer value) {
  LineFile &file = open_file(file_number, Direction::output, 368);
  write_bytes(file, print_form(value), 371);
}

void write_using(int file_number, std::string_view pattern, Integer value) {
  LineFile &file = open_file(file_number, Direction::output, 372);
  write_bytes(file, patterned_form(pattern, value), 375);
}

void end_line(int file_number) {
  LineFile &file = open_file(file_number, Direction::output, 376);
  write_bytes(file, "\r\n", 379);
  file.column = 0;
}

} // namespace morvane
