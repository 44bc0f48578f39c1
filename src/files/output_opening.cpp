#include "files/file_table.h"
#include "files/line_files.h"
#include "files/paths.h"

// Opening a line file for output: only a regular file of the name is ever written, and a new one
// is created without following a link of its name.

namespace morvane {

namespace {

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

} // namespace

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
    // Refused below: the new file goes again, and that refusal is the failure reported.
    static_cast<void>(host_delete_open(created.file, created.resolved_path));
    static_cast<void>(host_close(created.file));
  }
  LineFile &file = free_file(file_number, {open_new_bad_number, open_new_already_open});
  begin_file(file, created.file, Direction::output);
  created.file = HostFile{};
}

} // namespace morvane
