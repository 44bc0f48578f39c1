#include "text/file_replace.h"

#include "text/failure.h"
#include "text/host_files.h"
#include "text/line_files.h"
#include "text/paths.h"

#include <string>
#include <vector>

namespace morvane {

namespace {

enum Position : int {
  no_scratch_name_free = 400,
  second_scratch_create_refused = 401,
  no_second_scratch_name_free = 402,
  first_scratch_create_refused = 403,
  second_copy_open_refused = 410,
  second_copy_refused = 411,
  second_flush_refused = 412,
  second_permissions_refused = 413,
  second_close_refused = 414,
  second_rename_refused = 415,
  scratch_delete_refused = 416,
  scratch_open_refused = 420,
  scratch_flush_refused = 421,
  target_status_refused = 422,
  target_read_only = 423,
  scratch_permissions_refused = 424,
  replace_refused = 425,
};

// TEMP9999.TXT is the last scratch name that keeps to eight characters and an extension.
constexpr int highest_scratch_number = 9999;
constexpr std::size_t copy_block_size = 64 * 1024;

Text scratch_name(int number) {
  if (number == 0)
    return "TEMP.TXT";
  return "TEMP" + std::to_string(number) + ".TXT";
}

Text path_in(std::string_view directory, std::string_view name) {
  Text path(directory);
  if (host_directory_length(path) != path.size())
    path += host_path_separators().front();
  path += name;
  return path;
}

// The directory part of `path`, its last separator included: "" for a bare name.
std::string_view directory_of(std::string_view path) {
  return path.substr(0, host_directory_length(path));
}

[[noreturn]] void close_and_raise(HostFile &file, int failure_number, Position position) {
  host_close(file);
  raise_failure(failure_number, position);
}

// Where making a scratch file raises.
struct ScratchChecks {
  Position create_refused;
  Position none_free;
};

// The first free scratch name in `directory`, created.
NewFile create_scratch_in(std::string_view directory, ScratchChecks checks) {
  for (int number = 0; number <= highest_scratch_number; ++number) {
    NewFile scratch =
        create_new_file(path_in(directory, scratch_name(number)), checks.create_refused);
    if (is_open(scratch.file))
      return scratch;
  }
  raise_failure(failure::file_exists, checks.none_free);
}

// Copies the whole of `from` into the open file `to`; 0 or the failure number.
int copy_file(HostFile from, HostFile to) {
  std::vector<char> block(copy_block_size);
  std::int64_t offset = 0;
  for (;;) {
    std::size_t count = 0;
    if (const int failure_number = host_read_at(from, offset, block.data(), block.size(), count))
      return failure_number;
    if (count == 0)
      return 0;
    if (const int failure_number = host_write(to, block.data(), count))
      return failure_number;
    offset += static_cast<std::int64_t>(count);
  }
}

// Drops an incomplete second scratch file: the first one still holds the whole text.
[[noreturn]] void discard_and_raise(NewFile &second, int failure_number, Position position) {
  if (is_open(second.file))
    host_close(second.file);
  host_delete(second.resolved_path);
  raise_failure(failure_number, position);
}

// The replacement when scratch and target lie on different file systems: the text is copied
// into a second scratch file beside the target, which then takes the target's place.
void replace_across_file_systems(const Text &scratch, const Text &target,
                                 std::uint32_t permissions) {
  NewFile second = create_scratch_in(directory_of(target),
                                     {second_scratch_create_refused, no_second_scratch_name_free});
  HostFile scratch_file;
  if (const int failure_number = host_open_for_reading(scratch, scratch_file))
    discard_and_raise(second, failure_number, second_copy_open_refused);
  const int copy_failure = copy_file(scratch_file, second.file);
  host_close(scratch_file);
  if (copy_failure != 0)
    discard_and_raise(second, copy_failure, second_copy_refused);
  if (const int failure_number = host_flush_to_disk(second.file))
    discard_and_raise(second, failure_number, second_flush_refused);
  if (const int failure_number = host_set_permissions(second.file, permissions))
    discard_and_raise(second, failure_number, second_permissions_refused);
  if (const int failure_number = host_close(second.file))
    discard_and_raise(second, failure_number, second_close_refused);
  if (const int failure_number = host_replace(second.resolved_path, target))
    discard_and_raise(second, failure_number, second_rename_refused);
  host_flush_directory(directory_of(target));
  if (const int failure_number = host_delete(scratch))
    raise_failure(failure_number, scratch_delete_refused);
}

} // namespace

Text open_scratch_output(std::string_view directory, int file_number) {
  NewFile scratch =
      create_scratch_in(directory, {first_scratch_create_refused, no_scratch_name_free});
  open_new_output(scratch, file_number);
  return scratch.resolved_path;
}

void replace_file(std::string_view scratch_path, std::string_view target_path) {
  const Text scratch = resolve_path(scratch_path);
  const Text target = resolve_path(target_path);
  HostFile scratch_file;
  if (const int failure_number = host_open_for_reading(scratch, scratch_file))
    raise_failure(failure_number, scratch_open_refused);
  if (const int failure_number = host_flush_to_disk(scratch_file))
    close_and_raise(scratch_file, failure_number, scratch_flush_refused);
  HostStatus target_status;
  if (const int failure_number = host_path_status(target, Links::followed, target_status))
    close_and_raise(scratch_file, failure_number, target_status_refused);
  // Root may replace anything; a file without its owner's write permission is read-only here.
  if (target_status.is_directory || target_status.is_read_only)
    close_and_raise(scratch_file, failure::access_denied, target_read_only);
  if (const int failure_number = host_set_permissions(scratch_file, target_status.permissions))
    close_and_raise(scratch_file, failure_number, scratch_permissions_refused);
  // Closed before the rename: a host may refuse to rename an open file.
  host_close(scratch_file);
  const int replace_failure = host_replace(scratch, target);
  if (replace_failure == 0) {
    host_flush_directory(directory_of(target));
    return;
  }
  if (replace_failure != failure::other_drive)
    raise_failure(replace_failure, replace_refused);
  replace_across_file_systems(scratch, target, target_status.permissions);
}

} // namespace morvane
