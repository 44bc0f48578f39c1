#include "text/file_replace.h"

#include "text/failure.h"
#include "text/line_files.h"
#include "text/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvane {

namespace {

// TEMP9999.TXT is the last scratch name that keeps to eight characters and an extension.
constexpr int highest_scratch_number = 9999;
constexpr std::size_t copy_block_size = 64 * 1024;
constexpr mode_t permission_bits = 07777;

Text scratch_name(int number) {
  if (number == 0)
    return "TEMP.TXT";
  return "TEMP" + std::to_string(number) + ".TXT";
}

Text path_in(std::string_view directory, std::string_view name) {
  Text path(directory);
  if (!path.empty() && !path.ends_with('/'))
    path += '/';
  path += name;
  return path;
}

// The directory part of `path`: "" for a bare name, "/" for a name in the root.
std::string_view directory_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

[[noreturn]] void close_and_raise(int fd, int failure_number, int failure_position) {
  close(fd);
  raise_failure(failure_number, failure_position);
}

// Makes the renames in `directory` durable, so that what they replaced may go. Best effort:
// some file systems cannot sync a directory, and the rename itself has already succeeded.
void sync_directory(std::string_view directory) {
  const Text path(directory.empty() ? "." : directory);
  const int fd = openat(working_directory(), path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  fsync(fd);
  close(fd);
}

// The first free scratch name in `directory`, created.
NewFile create_scratch_in(std::string_view directory) {
  for (int number = 0; number <= highest_scratch_number; ++number) {
    NewFile scratch = create_new_file(path_in(directory, scratch_name(number)), 401);
    if (scratch.fd >= 0)
      return scratch;
  }
  raise_failure(failure::file_exists, 402);
}

// Writes all `size` bytes; 0 or the failure number of a write that stored fewer.
int write_all(int fd, const char *bytes, std::size_t size, const Text &path) {
  while (size > 0) {
    const ssize_t count = write(fd, bytes, size);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return path_failure_number(errno, path);
    if (static_cast<std::size_t>(count) < size)
      return failure::disk_full;
    size = 0;
  }
  return 0;
}

// Copies the whole of `from_fd` into the open file `to`; 0 or the failure number.
int copy_file(int from_fd, const Text &from_path, const NewFile &to) {
  std::vector<char> block(copy_block_size);
  off_t offset = 0;
  for (;;) {
    const ssize_t count = pread(from_fd, block.data(), block.size(), offset);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return path_failure_number(errno, from_path);
    if (count == 0)
      return 0;
    const int failure_number =
        write_all(to.fd, block.data(), static_cast<std::size_t>(count), to.resolved_path);
    if (failure_number != 0)
      return failure_number;
    offset += count;
  }
}

// Drops an incomplete second scratch file: the first one still holds the whole text.
[[noreturn]] void discard_and_raise(const NewFile &second, int failure_number,
                                    int failure_position) {
  if (second.fd >= 0)
    close(second.fd);
  unlinkat(working_directory(), second.resolved_path.c_str(), 0);
  raise_failure(failure_number, failure_position);
}

// The replacement when scratch and target lie on different file systems: the text is copied
// into a second scratch file beside the target, which then takes the target's place.
void replace_across_file_systems(const Text &scratch, const Text &target, mode_t permissions) {
  const int dir = working_directory();
  NewFile second = create_scratch_in(directory_of(target));
  const int scratch_fd = openat(dir, scratch.c_str(), O_RDONLY | O_CLOEXEC);
  if (scratch_fd < 0)
    discard_and_raise(second, path_failure_number(errno, scratch), 410);
  const int copy_failure = copy_file(scratch_fd, scratch, second);
  close(scratch_fd);
  if (copy_failure != 0)
    discard_and_raise(second, copy_failure, 411);
  if (fsync(second.fd) != 0)
    discard_and_raise(second, path_failure_number(errno, second.resolved_path), 412);
  if (fchmod(second.fd, permissions) != 0)
    discard_and_raise(second, path_failure_number(errno, second.resolved_path), 413);
  const int closed = close(second.fd);
  second.fd = -1;
  if (closed != 0)
    discard_and_raise(second, path_failure_number(errno, second.resolved_path), 414);
  if (renameat(dir, second.resolved_path.c_str(), dir, target.c_str()) != 0)
    discard_and_raise(second, path_failure_number(errno, target), 415);
  sync_directory(directory_of(target));
  if (unlinkat(dir, scratch.c_str(), 0) != 0)
    raise_failure(path_failure_number(errno, scratch), 416);
}

} // namespace

Text open_scratch_output(std::string_view directory, int file_number) {
  for (int number = 0; number <= highest_scratch_number; ++number) {
    Text path = path_in(directory, scratch_name(number));
    if (open_new_output(path, file_number))
      return path;
  }
  raise_failure(failure::file_exists, 400);
}

void replace_file(std::string_view scratch_path, std::string_view target_path) {
  const int dir = working_directory();
  const Text scratch = resolve_path(scratch_path);
  const Text target = resolve_path(target_path);
  const int scratch_fd = openat(dir, scratch.c_str(), O_RDONLY | O_CLOEXEC);
  if (scratch_fd < 0)
    raise_failure(path_failure_number(errno, scratch), 420);
  if (fsync(scratch_fd) != 0)
    close_and_raise(scratch_fd, path_failure_number(errno, scratch), 421);
  struct stat target_status {};
  if (fstatat(dir, target.c_str(), &target_status, 0) != 0)
    close_and_raise(scratch_fd, path_failure_number(errno, target), 422);
  // Root may replace anything; a file without its owner's write permission is read-only here.
  if (S_ISDIR(target_status.st_mode) || (target_status.st_mode & S_IWUSR) == 0)
    close_and_raise(scratch_fd, failure::access_denied, 423);
  const mode_t permissions = target_status.st_mode & permission_bits;
  if (fchmod(scratch_fd, permissions) != 0)
    close_and_raise(scratch_fd, path_failure_number(errno, scratch), 424);
  if (renameat(dir, scratch.c_str(), dir, target.c_str()) == 0) {
    close(scratch_fd);
    sync_directory(directory_of(target));
    return;
  }
  if (errno != EXDEV)
    close_and_raise(scratch_fd, path_failure_number(errno, target), 425);
  close(scratch_fd);
  replace_across_file_systems(scratch, target, permissions);
}

} // namespace morvane
