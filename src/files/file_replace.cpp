#include "files/file_replace.h"

#include "files/host_files.h"
#include "files/line_files.h"
#include "files/paths.h"
#include "text/failure.h"

#include <array>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace morvane {

namespace {

enum Position : int {
  second_scratch_create_refused = 401,
  first_scratch_create_refused = 403,
  scratch_path_too_long = 404,
  second_scratch_path_too_long = 405,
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

constexpr std::size_t copy_block_size = 64 * 1024;
// The longest path a scratch file may have, its closing NUL included: the longest the host takes.
constexpr std::size_t scratch_path_room = 4096;

// A scratch file this run has made and not yet put in place or deleted, for removal when the run
// is interrupted. A fixed buffer, so that a signal handler can read it; changed only while
// interruptions are held back.
struct ScratchRecord {
  std::array<char, scratch_path_room> path{};
  volatile std::sig_atomic_t in_use = 0;
};

// Two exist at most: the scratch file and the second one beside the listing.
std::array<ScratchRecord, 2> scratch_records;

void note_scratch(const Text &path) {
  for (ScratchRecord &record : scratch_records) {
    if (record.in_use != 0)
      continue;
    std::memcpy(record.path.data(), path.c_str(), path.size() + 1);
    record.in_use = 1;
    return;
  }
}

void forget_scratch(const Text &path) {
  for (ScratchRecord &record : scratch_records)
    if (record.in_use != 0 && path == record.path.data())
      record.in_use = 0;
}

// Deletes the scratch file `path` and forgets it, in one step no interruption cuts.
int delete_scratch(const Text &path) {
  host_hold_interruptions();
  const int failure_number = host_delete(path);
  forget_scratch(path);
  host_release_interruptions();
  return failure_number;
}

// Puts the scratch file `path` in place of `target` and forgets it, in one step no interruption
// cuts: the scratch is never both renamed and still noted down for removal.
int replace_by_scratch(const Text &path, const Text &target) {
  host_hold_interruptions();
  const int failure_number = host_replace(path, target);
  if (failure_number == 0)
    forget_scratch(path);
  host_release_interruptions();
  return failure_number;
}

Text scratch_name(std::uint64_t number) {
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
  Position path_too_long;
};

// The scratch names taken in `directory`, upper-cased: an entry of any kind whose name matches
// one ignoring case.
std::set<Text> taken_scratch_names(std::string_view directory) {
  std::set<Text> taken;
  for (Text name : host_directory_names(Text(directory))) {
    for (char &byte : name)
      byte = static_cast<char>(upper_case_byte(static_cast<unsigned char>(byte)));
    if (name.starts_with("TEMP") && name.ends_with(".TXT"))
      taken.insert(std::move(name));
  }
  return taken;
}

// The first free scratch name in `directory`, created and noted down as this run's. There is no
// last name: every name taken is passed over, and there are only so many.
NewFile create_scratch_in(std::string_view directory, ScratchChecks checks) {
  const std::set<Text> taken = taken_scratch_names(directory);
  for (std::uint64_t number = 0;; ++number) {
    const Text name = scratch_name(number);
    if (taken.contains(name))
      continue;
    const Text path = path_in(directory, name);
    if (path.size() >= scratch_path_room)
      raise_failure(failure::bad_path, checks.path_too_long);
    NewFile scratch;
    host_hold_interruptions();
    const int failure_number = create_new_file(path, scratch);
    if (failure_number == 0)
      note_scratch(scratch.resolved_path);
    host_release_interruptions();
    if (failure_number == 0)
      return scratch;
    // Taken since the directory was read, or by a name that differs in more than case.
    if (failure_number != failure::file_exists)
      raise_failure(failure_number, checks.create_refused);
  }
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
  delete_scratch(second.resolved_path);
  raise_failure(failure_number, position);
}

// The replacement when scratch and target lie on different file systems: the text is copied
// into a second scratch file beside the target, which then takes the target's place.
void replace_across_file_systems(const Text &scratch, const Text &target,
                                 std::uint32_t permissions) {
  NewFile second = create_scratch_in(directory_of(target),
                                     {second_scratch_create_refused, second_scratch_path_too_long});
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
  if (const int failure_number = replace_by_scratch(second.resolved_path, target))
    discard_and_raise(second, failure_number, second_rename_refused);
  host_flush_directory(directory_of(target));
  if (const int failure_number = delete_scratch(scratch))
    raise_failure(failure_number, scratch_delete_refused);
}

} // namespace

Text open_scratch_output(std::string_view directory, int file_number) {
  NewFile scratch =
      create_scratch_in(directory, {first_scratch_create_refused, scratch_path_too_long});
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
  const int replace_failure = replace_by_scratch(scratch, target);
  if (replace_failure == 0) {
    host_flush_directory(directory_of(target));
    return;
  }
  if (replace_failure != failure::other_drive)
    raise_failure(replace_failure, replace_refused);
  replace_across_file_systems(scratch, target, target_status.permissions);
}

void remove_scratch_files_at_interruption() noexcept {
  for (ScratchRecord &record : scratch_records) {
    if (record.in_use == 0)
      continue;
    host_delete_at_interruption(record.path.data());
    record.in_use = 0;
  }
}

void forget_scratch_files() noexcept {
  host_hold_interruptions();
  for (ScratchRecord &record : scratch_records)
    record.in_use = 0;
  host_release_interruptions();
}

} // namespace morvane
