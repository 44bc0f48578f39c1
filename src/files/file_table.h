#pragma once

// The table of line files behind the line-file operations: what each file number holds, the
// checks of a number before use, and closing. Internal to the line files.

#include "files/host_files.h"
#include "text/failure.h"
#include "text/text_ops.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

// Where the line-file operations raise: 300 to 379.
enum LineFilePosition : int {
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
  detach_bad_number = 323,
  detach_not_open = 324,
  close_refused = 325,
  held_output_refused = 326,
  detach_wrong_direction = 327,
  read_refused = 330,
  input_status_bad_number = 331,
  input_status_not_open = 332,
  input_status_wrong_direction = 333,
  input_status_refused = 334,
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
  delete_would_reach_kept = 347,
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
  LineFilePosition bad_number;
  LineFilePosition already_open;
};

// Where the checks of an open file's number raise.
struct OpenChecks {
  LineFilePosition bad_number;
  LineFilePosition not_open;
  LineFilePosition wrong_direction;
};

constexpr int highest_file_number = 2;

// Input is read, and output written, in blocks of this size.
constexpr std::size_t block_size = 64 * 1024;

enum class Direction { closed, input, output };

// What ends a line of an input file. A file with no CR before its end-of-data marker was
// written on a host that ends lines with LF alone; it is read by LF. Decided at the first CR or
// LF of the file. Each decided value is its line-end byte.
enum class LineEnd : char { undecided = 0, by_carriage_return = '\r', by_line_feed = '\n' };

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
  std::int64_t held_offset = 0; // input: where the block in the buffer starts in the file
  // Input: blocks are read from `read_offset` by position, since the reading has gone on at
  // another place (`go_to_line`) than where the last block ended.
  bool reads_by_position = false;
  LineEnd line_end = LineEnd::undecided;
  Text line;                // input: a line cut by the end of a block, collected
  std::uint16_t column = 0; // output: bytes written since the last line end
};

// The line files, file number 1 first.
extern std::array<LineFile, highest_file_number> line_files;

inline bool is_valid_file_number(int file_number) {
  return file_number >= 1 && file_number <= highest_file_number;
}

// The closed file `file_number`, to be opened.
LineFile &free_file(int file_number, FreeChecks checks);

// True when `file_number` names a closed file.
bool is_free_file_number(int file_number);

// The open file `file_number`, which must be open in `direction`. Inline: every line read and
// every item written passes here.
inline LineFile &open_file(int file_number, Direction direction, OpenChecks checks) {
  if (!is_valid_file_number(file_number))
    raise_failure(failure::file_not_open, checks.bad_number);
  LineFile &file = line_files[static_cast<std::size_t>(file_number - 1)];
  if (file.direction == Direction::closed)
    raise_failure(failure::file_not_open, checks.not_open);
  if (file.direction != direction)
    raise_failure(failure::wrong_direction, checks.wrong_direction);
  return file;
}

// Makes `file` the open `host` in `direction`, from its first byte.
void begin_file(LineFile &file, HostFile host, Direction direction);

// Closes a file that failed a check on its way to being opened, and raises that failure.
[[noreturn]] void close_and_raise(HostFile &host, int failure_number, LineFilePosition position);

// Writes out the held output bytes; 0, or the failure number of a write that failed, after
// which the bytes not stored are dropped: a later close must not try them again.
[[nodiscard]] int write_out(LineFile &file);

// Raises 64 for a path that names no file: empty, or holding "*" or "?".
void check_open_path(std::string_view path, LineFilePosition position);

} // namespace morvane
