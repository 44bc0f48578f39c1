#include "files/file_table.h"

#include "files/line_files.h"

namespace morvane {

std::array<LineFile, highest_file_number> line_files;

namespace {

// Marks `file` closed, its host file no longer its own.
void forget_host(LineFile &file) {
  file.host = HostFile{};
  file.direction = Direction::closed;
  file.held_start = 0;
  file.held_end = 0;
}

// Closes `file`, writing out what it holds first; 0 or the failure number of that write-out.
[[nodiscard]] int close_file(LineFile &file) {
  if (file.direction == Direction::closed)
    return 0;
  const bool is_output = file.direction == Direction::output;
  int failure_number = is_output ? write_out(file) : 0;
  // A file system that stores data late reports a failed store when the file is closed.
  const int close_failure = host_close(file.host);
  if (is_output && failure_number == 0)
    failure_number = close_failure;
  forget_host(file);
  return failure_number;
}

} // namespace

LineFile &free_file(int file_number, FreeChecks checks) {
  if (!is_valid_file_number(file_number))
    raise_failure(failure::file_not_open, checks.bad_number);
  LineFile &file = line_files[static_cast<std::size_t>(file_number - 1)];
  if (file.direction != Direction::closed)
    raise_failure(failure::file_already_open, checks.already_open);
  return file;
}

bool is_free_file_number(int file_number) {
  return is_valid_file_number(file_number) &&
         line_files[static_cast<std::size_t>(file_number - 1)].direction == Direction::closed;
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
  file.held_offset = 0;
  file.reads_by_position = false;
  file.line_end = LineEnd::undecided;
  file.column = 0;
}

void close_and_raise(HostFile &host, int failure_number, LineFilePosition position) {
  static_cast<void>(host_close(host)); // the failure being raised is the one reported
  raise_failure(failure_number, position);
}

int write_out(LineFile &file) {
  const int failure_number = host_write(file.host, file.buffer.data(), file.held_end);
  file.held_end = 0;
  return failure_number;
}

void check_open_path(std::string_view path, LineFilePosition position) {
  if (path.empty() || path.find_first_of("*?") != std::string_view::npos)
    raise_failure(failure::bad_path, position);
}

HostFile detach_output(int file_number) {
  LineFile &file = open_file(file_number, Direction::output,
                             {detach_bad_number, detach_not_open, detach_wrong_direction});
  if (const int failure_number = write_out(file)) {
    static_cast<void>(close_file(file)); // the write-out's failure is the one reported
    raise_failure(failure_number, close_refused);
  }
  const HostFile host = file.host;
  forget_host(file);
  return host;
}

HostStatus input_status(int file_number) {
  const LineFile &file =
      open_file(file_number, Direction::input,
                {input_status_bad_number, input_status_not_open, input_status_wrong_direction});
  HostStatus status;
  if (const int failure_number = host_status(file.host, status))
    raise_failure(failure_number, input_status_refused);
  return status;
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
    static_cast<void>(close_file(file)); // on the way out: nothing is reported any more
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

} // namespace morvane
