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
  aside_create_refused = 406,
  aside_path_too_long = 407,
  second_copy_refused = 411,
  second_flush_refused = 412,
  second_permissions_refused = 413,
  second_rename_refused = 415,
  scratch_delete_refused = 416,
  scratch_status_refused = 417,
  second_status_refused = 418,
  scratch_flush_refused = 421,
  target_status_refused = 422,
  target_read_only = 423,
  scratch_permissions_refused = 424,
  replace_refused = 425,
  target_changed = 426,
  target_saved_meanwhile = 427,
  old_target_delete_refused = 429,
  target_move_refused = 430,
};

constexpr std::size_t copy_block_size = 64 * 1024;
// The longest path a scratch file may have, its closing NUL included: the longest the host takes.
constexpr std::size_t scratch_path_room = 4096;

// A scratch file this run has made and not yet put in place or deleted, for removal when the run
// is interrupted. A fixed buffer, so that a signal handler can read it; changed only while
// interruptions are held back. The identity keeps the handler from deleting another entry that
// has taken the name.
struct ScratchRecord {
  std::array<char, scratch_path_room> path{};
  FileIdentity identity;
  volatile std::sig_atomic_t in_use = 0;
};

// Four exist at most: the scratch file, the second scratch file beside a listing on another file
// system, the second name beside the listing of whichever goes in, and the name beside it that
// keeps the old listing while the new one goes in.
std::array<ScratchRecord, 4> scratch_records;

void note_scratch(const Text &path, FileIdentity identity) {
  for (ScratchRecord &record : scratch_records) {
    if (record.in_use != 0)
      continue;
    std::memcpy(record.path.data(), path.c_str(), path.size() + 1);
    record.identity = identity;
    record.in_use = 1;
    return;
  }
}

void forget_scratch(const Text &path) {
  for (ScratchRecord &record : scratch_records)
    if (record.in_use != 0 && path == record.path.data())
      record.in_use = 0;
}

// Deletes the scratch file `scratch` by its open file and forgets it, in one step no
// interruption cuts. The file stays open.
[[nodiscard]] int delete_scratch(const NewFile &scratch) {
  host_hold_interruptions();
  const int failure_number = host_delete_open(scratch.file, scratch.resolved_path);
  forget_scratch(scratch.resolved_path);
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
  static_cast<void>(host_close(file)); // the failure being raised is the one reported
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

// Creates `path` and notes it down as this run's, in one step no interruption cuts; 0 or the
// failure number, with nothing left behind.
[[nodiscard]] int create_noted_scratch(const Text &path, NewFile &scratch) {
  host_hold_interruptions();
  int failure_number = create_new_file(path, scratch);
  HostStatus status;
  if (failure_number == 0)
    failure_number = host_status(scratch.file, status);
  if (failure_number == 0)
    note_scratch(scratch.resolved_path, status.identity);
  else if (is_open(scratch.file)) {
    // Nothing written yet: the file goes again, and the failure above is the one reported.
    static_cast<void>(host_delete_open(scratch.file, scratch.resolved_path));
    static_cast<void>(host_close(scratch.file));
  }
  host_release_interruptions();
  return failure_number;
}

// A scratch file made, or the failure that kept it from being made and where it is raised.
struct MadeScratch {
  NewFile scratch;
  int failure_number = 0;
  Position position{};
};

// The first free scratch name in `directory`, created and noted down as this run's. There is no
// last name: every name taken is passed over, and there are only so many.
MadeScratch create_scratch_in(std::string_view directory, ScratchChecks checks) {
  const std::set<Text> taken = taken_scratch_names(directory);
  for (std::uint64_t number = 0;; ++number) {
    const Text name = scratch_name(number);
    if (taken.contains(name))
      continue;
    MadeScratch made;
    const Text path = path_in(directory, name);
    if (path.size() >= scratch_path_room)
      return {{}, failure::bad_path, checks.path_too_long};
    made.failure_number = create_noted_scratch(path, made.scratch);
    // Taken since the directory was read, or by a name that differs in more than case.
    if (made.failure_number == failure::file_exists)
      continue;
    made.position = checks.create_refused;
    return made;
  }
}

// Copies the whole of `from` into the open file `to`; 0 or the failure number.
[[nodiscard]] int copy_file(HostFile from, HostFile to) {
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

// True when `now` is still the file as it was when read: the same file, the same size and no
// change since.
bool is_as_read(const HostStatus &now, const HostStatus &read) {
  return now.identity == read.identity && now.size == read.size && now.modified == read.modified;
}

// What kept a scratch file from its place, and where it is raised; 0 when it is in place.
struct Refusal {
  int failure_number = 0;
  Position position{};
};

// True when the entry `path` (a symbolic link not followed) is still `entry` as it was looked at.
bool is_still(const Text &path, const HostStatus &entry) {
  HostStatus now;
  return host_path_status(path, Links::not_followed, now) == 0 && is_as_read(now, entry);
}

// A second name of the scratch file beside the target, or what kept it from being made.
struct SecondName {
  Text path;
  Refusal refusal;
};

// Gives the scratch file `scratch` (of `identity`) a second name beside the target, in
// `directory`: the first free scratch name there, noted down as this run's. Every exchange and
// rename after it stays in the target's directory, so that no entry another program puts at
// the scratch's own name can reach the target's.
SecondName link_beside(const NewFile &scratch, std::string_view directory, FileIdentity identity) {
  const std::set<Text> taken = taken_scratch_names(directory);
  for (std::uint64_t number = 0;; ++number) {
    const Text name = scratch_name(number);
    if (taken.contains(name))
      continue;
    SecondName second{path_in(directory, name), {}};
    if (second.path.size() >= scratch_path_room)
      return {second.path, {failure::bad_path, aside_path_too_long}};
    host_hold_interruptions();
    const int failure_number = host_link_open(scratch.file, scratch.resolved_path, second.path);
    if (failure_number == 0)
      note_scratch(second.path, identity);
    host_release_interruptions();
    // Taken since the directory was read, or by a name that differs in more than case.
    if (failure_number == failure::file_exists)
      continue;
    if (failure_number != 0)
      second.refusal = {failure_number, replace_refused};
    return second;
  }
}

// Deletes the old target, now under the name `old`, as a rename over it would have taken it.
// Another entry that has taken that name since is left alone.
Refusal delete_old(const Text &old, const HostStatus &entry) {
  const int failure_number = host_delete_identified(old, entry.identity);
  if (failure_number != 0 && failure_number != failure::write_protected)
    return {failure_number, old_target_delete_refused};
  return {};
}

// The replace where the host has exchanged the scratch's second name and the target's in one
// step. The file that came out from under the target's name is looked at under the second name:
// a save that another program put in place after the check goes back by the same exchange.
Refusal settle_exchange(const NewFile &scratch, const Text &second, const Text &target,
                        const HostStatus &entry) {
  // Saved after the exchange: the save stays, and the old file goes as the save's own rename
  // would have taken it.
  if (!host_names_open_file(target, scratch.file)) {
    static_cast<void>(delete_old(second, entry)); // superseded by the save
    return {failure::index_out_of_range, target_saved_meanwhile};
  }
  if (!is_still(second, entry)) {
    bool exchanged = false;
    static_cast<void>(host_exchange(second, target, exchanged)); // names only: both are kept
    return {failure::index_out_of_range, target_saved_meanwhile};
  }
  return delete_old(second, entry);
}

// The replace where the names cannot be exchanged in one step: the old target goes aside, under
// the scratch name `aside` made empty for it beside the target, and stays there until the
// second name has taken the target's by a rename that replaces nothing. No step renames
// anything over the target's name, so a save put there meanwhile is never lost; for that
// moment the target's name is free.
Refusal move_in_place(const NewFile &scratch, const Text &second, const Text &target,
                      const HostStatus &entry, const Text &aside, FileIdentity made) {
  if (const int failure_number = host_rename_over_own(target, aside, made)) {
    static_cast<void>(host_delete_identified(aside, made)); // empty: nothing to lose
    return {failure_number, replace_refused};
  }
  // Saved after the check: the save goes back in place. Were the name taken again, `aside`
  // would keep the save.
  if (!is_still(aside, entry)) {
    static_cast<void>(host_rename_without_replacing(aside, target));
    return {failure::index_out_of_range, target_saved_meanwhile};
  }
  const int failure_number = host_rename_without_replacing(second, target);
  // Saved while the name was free: the save stays, and the old file goes as the save's own
  // rename would have taken it.
  if (failure_number == failure::file_exists) {
    static_cast<void>(delete_old(aside, entry)); // superseded by the save
    return {failure::index_out_of_range, target_saved_meanwhile};
  }
  if (failure_number != 0) {
    static_cast<void>(host_rename_without_replacing(aside, target)); // the old file back
    return {failure_number, target_move_refused};
  }
  // Saved after the new file went in: the save stays, and the old file goes as the save's own
  // rename would have taken it.
  if (!host_names_open_file(target, scratch.file)) {
    static_cast<void>(delete_old(aside, entry)); // superseded by the save
    return {failure::index_out_of_range, target_saved_meanwhile};
  }
  return delete_old(aside, entry);
}

// Puts the scratch's second name `second` in place of `target`, by an exchange where the host
// has one, else by moving the target aside first.
Refusal put_second_in_place(const NewFile &scratch, const Text &second, const Text &target,
                            const HostStatus &entry) {
  bool exchanged = false;
  Refusal refusal;
  host_hold_interruptions();
  if (const int failure_number = host_exchange(second, target, exchanged))
    refusal = {failure_number, replace_refused};
  else if (exchanged)
    refusal = settle_exchange(scratch, second, target, entry);
  host_release_interruptions();
  if (refusal.failure_number != 0 || exchanged)
    return refusal;
  MadeScratch made =
      create_scratch_in(directory_of(target), {aside_create_refused, aside_path_too_long});
  if (made.failure_number != 0)
    return {made.failure_number, made.position};
  NewFile &aside = made.scratch;
  HostStatus empty;
  if (const int failure_number = host_status(aside.file, empty)) {
    static_cast<void>(delete_scratch(aside)); // empty: nothing to lose
    static_cast<void>(host_close(aside.file));
    return {failure_number, aside_create_refused};
  }
  static_cast<void>(host_close(aside.file)); // nothing written: nothing to lose
  host_hold_interruptions();
  refusal = move_in_place(scratch, second, target, entry, aside.resolved_path, empty.identity);
  forget_scratch(aside.resolved_path);
  host_release_interruptions();
  return refusal;
}

// Puts the scratch file `scratch` in place of `target`, which was `entry` when it was checked,
// through a second name beside it, and forgets both names, in steps no interruption cuts: the
// scratch is never both in place and still noted down for removal. On a refusal the scratch
// keeps its own name and the new text.
Refusal replace_by_scratch(const NewFile &scratch, const Text &target, const HostStatus &entry) {
  HostStatus placed;
  if (const int failure_number = host_status(scratch.file, placed))
    return {failure_number, scratch_status_refused};
  // Names are exchanged and renamed on one file system alone: the text is copied across first.
  if (placed.identity.volume != entry.identity.volume)
    return {failure::other_drive, replace_refused};
  const SecondName second = link_beside(scratch, directory_of(target), placed.identity);
  if (second.refusal.failure_number != 0)
    return second.refusal;
  const Refusal refusal = put_second_in_place(scratch, second.path, target, entry);
  host_hold_interruptions();
  if (refusal.failure_number == 0)
    static_cast<void>(host_delete_identified(scratch.resolved_path, placed.identity)); // in place
  else if (host_names_open_file(scratch.resolved_path, scratch.file))
    static_cast<void>(host_delete_identified(second.path, placed.identity)); // a second name
  else // on a file system without links the second name is the only one: it goes back
    static_cast<void>(host_rename_without_replacing(second.path, scratch.resolved_path));
  forget_scratch(second.path);
  if (refusal.failure_number == 0)
    forget_scratch(scratch.resolved_path);
  host_release_interruptions();
  return refusal;
}

// The target's name as its directory holds it: on a file system that ignores case the name
// given may differ from it in case, and the new file takes the old one's name.
Text stored_name(const Text &target) {
  const std::string_view directory = directory_of(target);
  const std::string_view name = std::string_view(target).substr(directory.size());
  Text stored;
  for (const Text &candidate : host_directory_names(Text(directory))) {
    if (candidate == name)
      return target;
    if (stored.empty() && names_match_ignoring_case(candidate, name))
      stored = candidate;
  }
  return stored.empty() ? target : Text(directory) + stored;
}

// The target as checked before the replace: the file it names, whose owner and permissions the
// new file takes, and the entry itself (a symbolic link not followed), which is what must come
// out from under the target's name when the new file goes in.
struct CheckedTarget {
  HostStatus like;
  HostStatus entry;
};

CheckedTarget checked_target(NewFile &scratch, const Text &target, const HostStatus &read) {
  CheckedTarget checked;
  if (const int failure_number = host_path_status(target, Links::followed, checked.like))
    close_and_raise(scratch.file, failure_number, target_status_refused);
  // Another program has put its own version in place, or changed it, since it was read.
  if (!is_as_read(checked.like, read))
    close_and_raise(scratch.file, failure::index_out_of_range, target_changed);
  // Root may replace anything; a file without its owner's write permission is read-only here.
  if (checked.like.is_directory || checked.like.is_read_only)
    close_and_raise(scratch.file, failure::access_denied, target_read_only);
  if (const int failure_number = host_path_status(target, Links::not_followed, checked.entry))
    close_and_raise(scratch.file, failure_number, target_status_refused);
  // Saved again between the two looks.
  if (!checked.entry.is_symbolic_link && !is_as_read(checked.entry, read))
    close_and_raise(scratch.file, failure::index_out_of_range, target_changed);
  return checked;
}

// Drops an incomplete second scratch file: the first one still holds the whole text.
[[noreturn]] void discard_and_raise(NewFile &first, NewFile &second, int failure_number,
                                    Position position) {
  // The failure being raised is the one reported; a second one would hide it.
  static_cast<void>(delete_scratch(second));
  static_cast<void>(host_close(second.file));
  close_and_raise(first.file, failure_number, position);
}

// The replacement when scratch and target lie on different file systems: the text is copied
// from the open scratch file into a second scratch file beside the target, which then takes
// the target's place.
FileIdentity replace_across_file_systems(NewFile &scratch, const Text &target,
                                         const HostStatus &like, const HostStatus &entry) {
  MadeScratch made = create_scratch_in(
      directory_of(target), {second_scratch_create_refused, second_scratch_path_too_long});
  if (made.failure_number != 0)
    close_and_raise(scratch.file, made.failure_number, made.position);
  NewFile &second = made.scratch;
  if (const int failure_number = copy_file(scratch.file, second.file))
    discard_and_raise(scratch, second, failure_number, second_copy_refused);
  if (const int failure_number = host_flush_to_disk(second.file))
    discard_and_raise(scratch, second, failure_number, second_flush_refused);
  if (const int failure_number = host_take_owner_and_permissions(second.file, like))
    discard_and_raise(scratch, second, failure_number, second_permissions_refused);
  HostStatus placed;
  if (const int failure_number = host_status(second.file, placed))
    discard_and_raise(scratch, second, failure_number, second_status_refused);
  if (const Refusal refusal = replace_by_scratch(second, target, entry);
      refusal.failure_number != 0)
    discard_and_raise(scratch, second, refusal.failure_number,
                      refusal.position == replace_refused ? second_rename_refused
                                                          : refusal.position);
  // In place and flushed to disk: a late failure of the close has nothing left to lose.
  static_cast<void>(host_close(second.file));
  host_flush_directory(directory_of(target));
  if (const int failure_number = delete_scratch(scratch))
    close_and_raise(scratch.file, failure_number, scratch_delete_refused);
  static_cast<void>(host_close(scratch.file)); // deleted: nothing is kept that it could lose
  return placed.identity;
}

} // namespace

Text open_scratch_output(std::string_view directory, int file_number) {
  MadeScratch made =
      create_scratch_in(directory, {first_scratch_create_refused, scratch_path_too_long});
  if (made.failure_number != 0)
    raise_failure(made.failure_number, made.position);
  open_new_output(made.scratch, file_number);
  return made.scratch.resolved_path;
}

FileIdentity replace_file(NewFile &scratch, std::string_view target_path, const HostStatus &read) {
  const Text target = stored_name(resolve_path(target_path));
  HostStatus placed;
  if (const int failure_number = host_status(scratch.file, placed))
    close_and_raise(scratch.file, failure_number, scratch_status_refused);
  if (const int failure_number = host_flush_to_disk(scratch.file))
    close_and_raise(scratch.file, failure_number, scratch_flush_refused);
  const CheckedTarget checked = checked_target(scratch, target, read);
  if (const int failure_number = host_take_owner_and_permissions(scratch.file, checked.like))
    close_and_raise(scratch.file, failure_number, scratch_permissions_refused);
  const Refusal refusal = replace_by_scratch(scratch, target, checked.entry);
  if (refusal.failure_number == 0) {
    // In place and flushed to disk: a late failure of the close has nothing left to lose.
    static_cast<void>(host_close(scratch.file));
    host_flush_directory(directory_of(target));
    return placed.identity;
  }
  if (refusal.failure_number != failure::other_drive)
    close_and_raise(scratch.file, refusal.failure_number, refusal.position);
  return replace_across_file_systems(scratch, target, checked.like, checked.entry);
}

void remove_scratch_files_at_interruption() noexcept {
  for (ScratchRecord &record : scratch_records) {
    if (record.in_use == 0)
      continue;
    host_delete_at_interruption(record.path.data(), record.identity);
    record.in_use = 0;
  }
}

void forget_scratch_files() noexcept {
  host_hold_interruptions();
  for (ScratchRecord &record : scratch_records)
    record.in_use = 0;
  host_release_interruptions();
}

void reset_files() noexcept {
  close_all_quietly();
  forget_scratch_files();
}

} // namespace morvane
