#include "files/host_files.h"

#include "files/host_files_posix.h"
#include "text/failure.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

static_assert(sizeof(off_t) == 8, "a listing of more than 2 GiB needs 64-bit file offsets");

namespace {

// The directory relative paths resolve against: AT_FDCWD, or a descriptor opened here.
int working_directory_fd = AT_FDCWD;

// Test seam: renames without replacing go by link-then-unlink (`set_rename_by_link`).
bool rename_by_link = false;

// Test seam: names are never exchanged, as on a file system without the exchange
// (`set_exchange_refused`).
bool exchange_refused = false;

int fd_of(HostFile file) {
  return static_cast<int>(file.handle);
}

HostFile host_file_of(int fd) {
  return HostFile{fd};
}

// 0, or the failure number of the errno that a call returning -1 left.
int result_of(int call_result, std::string_view path) {
  return call_result < 0 ? failure_number_of_error(errno, path) : 0;
}

// True when the directory that holds `path` exists (always for a bare name).
bool directory_of_path_exists(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return true;
  const Text directory(path.substr(0, slash + 1));
  struct stat status {};
  return fstatat(working_directory_fd, directory.c_str(), &status, 0) == 0 &&
         S_ISDIR(status.st_mode);
}

FileIdentity identity_of(const struct stat &status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

HostStatus host_status_of(const struct stat &status) {
  HostStatus host;
  host.is_directory = S_ISDIR(status.st_mode);
  host.is_regular_file = S_ISREG(status.st_mode);
  host.is_symbolic_link = S_ISLNK(status.st_mode);
  host.is_read_only = (status.st_mode & S_IWUSR) == 0;
  host.permissions = status.st_mode & 07777;
  host.identity = identity_of(status);
  host.size = status.st_size;
  constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
  host.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * nanoseconds_per_second +
                  status.st_mtim.tv_nsec;
  host.owner = status.st_uid;
  host.group = status.st_gid;
  return host;
}

// True when the entry `path` (not followed, were it a link) is the open file `fd`; false too
// when either cannot be looked at.
bool names_open_file(const Text &path, int fd) {
  struct stat entry {};
  struct stat open {};
  return fstatat(working_directory_fd, path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &open) == 0 && identity_of(entry) == identity_of(open);
}

// True when the last component of `path` is a symbolic link.
bool names_symbolic_link(const Text &path) {
  struct stat status {};
  return fstatat(working_directory_fd, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(status.st_mode);
}

int open_file(const Text &path, int flags, HostFile &file) {
  const int fd = openat(working_directory_fd, path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd >= 0) {
    file = host_file_of(fd);
    return 0;
  }
  const int error_number = errno;
  // Refused because the last component is a link, not a loop of links on the way.
  if (error_number == ELOOP && (flags & O_NOFOLLOW) != 0 && names_symbolic_link(path))
    return failure::access_denied;
  return failure_number_of_error(error_number, path);
}

// The creation mask may have taken the owner's own permissions from a file just made.
int give_owner_read_and_write(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0)
    return failure_number_of_error(errno, {});
  constexpr mode_t owner_read_write = S_IRUSR | S_IWUSR;
  if ((status.st_mode & owner_read_write) == owner_read_write)
    return 0;
  return result_of(fchmod(fd, (status.st_mode & 07777) | owner_read_write), {});
}

// The signals of `interruption_signals` as a set for the signal mask.
sigset_t interruption_signal_set() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : interruption_signals)
    sigaddset(&signals, signal_number);
  return signals;
}

// The signal mask before `host_hold_interruptions`, which the release restores.
sigset_t mask_before_hold;

// The C library's own rename that refuses to replace: 0, or its errno; ENOSYS where the
// library has none.
int native_rename_without_replacing([[maybe_unused]] const Text &old_path,
                                    [[maybe_unused]] const Text &new_path) {
  [[maybe_unused]] const int dir = working_directory_fd;
#if defined(__APPLE__)
  if (renameatx_np(dir, old_path.c_str(), dir, new_path.c_str(), RENAME_EXCL) == 0)
    return 0;
  return errno;
#elif defined(__GLIBC__) && defined(RENAME_NOREPLACE)
  if (renameat2(dir, old_path.c_str(), dir, new_path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  return errno;
#else
  return ENOSYS;
#endif
}

// True for the errors of a no-replace rename that the C library or the file system lacks.
bool is_unsupported(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP ||
         error_number == ENOTSUP;
}

// Swaps the entries of two names in one step: 0, or the errno; ENOSYS where the C library has no
// such rename. A replace by exchange can tell afterwards what it put in place, and undo it.
int exchange_names([[maybe_unused]] const Text &a, [[maybe_unused]] const Text &b) {
#if defined(__GLIBC__) && defined(RENAME_EXCHANGE)
  const int dir = working_directory_fd;
  if (renameat2(dir, a.c_str(), dir, b.c_str(), RENAME_EXCHANGE) == 0)
    return 0;
  return errno;
#else
  return ENOSYS;
#endif
}

// True for the errors of a new link on a file system that has no links (the browser's memory).
bool has_no_links(int error_number) {
  return error_number == EMLINK || error_number == EPERM || is_unsupported(error_number);
}

// The rename without replacing where the file system has no links: the new name is looked at
// first. Only the browser's file system in memory has none, and nothing else works in it.
int rename_to_free_name(const Text &old_path, const Text &new_path) {
  const int dir = working_directory_fd;
  struct stat status {};
  if (fstatat(dir, new_path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
    return failure::file_exists;
  if (errno != ENOENT)
    return failure_number_of_error(errno, new_path);
  return result_of(renameat(dir, old_path.c_str(), dir, new_path.c_str()), new_path);
}

// A new link `new_path` to the entry `old_path`: 0, or the errno; EEXIST, touching nothing,
// when the new name exists.
int link_by_name(const Text &old_path, const Text &new_path) {
  const int dir = working_directory_fd;
  return linkat(dir, old_path.c_str(), dir, new_path.c_str(), 0) == 0 ? 0 : errno;
}

// The rename where no no-replace rename is at hand: a new link fails, touching nothing, when
// the new name exists.
int link_then_unlink(const Text &old_path, const Text &new_path) {
  const int error_number = link_by_name(old_path, new_path);
  if (has_no_links(error_number))
    return rename_to_free_name(old_path, new_path);
  if (error_number != 0)
    return failure_number_of_error(error_number, new_path);
  return result_of(unlinkat(working_directory_fd, old_path.c_str(), 0), old_path);
}

// A new link `new_path` to the open file `fd` itself, whatever name it has now, through its
// entry in /proc: 0, or the errno; ENOSYS where the host has no such entries.
int link_descriptor([[maybe_unused]] int fd, [[maybe_unused]] const Text &new_path) {
#if defined(__linux__)
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, own.c_str(), working_directory_fd, new_path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  return errno;
#else
  return ENOSYS;
#endif
}

// True when the entry `path` (not followed, were it a link) is the file `identity`.
bool names_identity(const Text &path, FileIdentity identity) {
  struct stat entry {};
  return fstatat(working_directory_fd, path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         identity_of(entry) == identity;
}

} // namespace

int failure_number_of_error(int error_number, std::string_view path) {
  switch (error_number) {
  case ENOENT:
    return directory_of_path_exists(path) ? failure::file_not_found : failure::path_not_found;
  case ENOTDIR:
    return failure::path_not_found;
  case EEXIST:
  case ENOTEMPTY:
    return failure::file_exists;
  case EACCES:
  case EPERM:
  case EISDIR:
    return failure::access_denied;
  case ENOSPC:
  case EFBIG:
  case EDQUOT:
    return failure::disk_full;
  case EXDEV:
    return failure::other_drive;
  case EMFILE:
  case ENFILE:
    return failure::no_file_handle;
  case EROFS:
  case ETXTBSY:
  case EBUSY:
    return failure::write_protected;
  case ELOOP:
    return failure::path_not_found;
  case ENAMETOOLONG:
    return failure::bad_path;
  default:
    return failure::device_failure;
  }
}

std::string_view host_path_separators() {
  return "/";
}

std::size_t host_directory_length(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

int set_working_directory(std::string_view directory) {
  int fd = AT_FDCWD;
  if (!directory.empty()) {
    const Text path(directory);
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return failure_number_of_error(errno, path);
  }
  if (working_directory_fd != AT_FDCWD)
    close(working_directory_fd);
  working_directory_fd = fd;
  return 0;
}

int host_open_for_reading(const Text &path, HostFile &file) {
  return open_file(path, O_RDONLY, file);
}

int host_open_for_writing(const Text &path, HostFile &file) {
  HostFile opened;
  if (const int failure_number = open_file(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, opened))
    return failure_number;
  // Not waiting was for the open alone: writes to a regular file wait as ever.
  const int flags = fcntl(fd_of(opened), F_GETFL);
  if (flags < 0 || fcntl(fd_of(opened), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int failure_number = failure_number_of_error(errno, path);
    static_cast<void>(host_close(opened)); // nothing written: the failure above is the one
    return failure_number;
  }
  file = opened;
  return 0;
}

int host_create_exclusively(const Text &path, HostFile &file) {
  HostFile created;
  if (const int failure_number = open_file(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, created))
    return failure_number;
  if (const int failure_number = give_owner_read_and_write(fd_of(created))) {
    // Nothing written yet: the file goes again, and the failure above is the one reported.
    static_cast<void>(host_delete_open(created, path));
    static_cast<void>(host_close(created));
    return failure_number;
  }
  file = created;
  return 0;
}

int host_read(HostFile file, char *bytes, std::size_t size, std::size_t &count) {
  ssize_t result = 0;
  do
    result = read(fd_of(file), bytes, size);
  while (result < 0 && errno == EINTR);
  if (result < 0)
    return failure_number_of_error(errno, {});
  count = static_cast<std::size_t>(result);
  return 0;
}

int host_read_at(HostFile file, std::int64_t offset, char *bytes, std::size_t size,
                 std::size_t &count) {
  ssize_t result = 0;
  do
    result = pread(fd_of(file), bytes, size, static_cast<off_t>(offset));
  while (result < 0 && errno == EINTR);
  if (result < 0)
    return failure_number_of_error(errno, {});
  count = static_cast<std::size_t>(result);
  return 0;
}

int host_write(HostFile file, const char *bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t count = write(fd_of(file), bytes, size);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return failure_number_of_error(errno, {});
    // A write that stores fewer bytes than given has found the disk full.
    if (static_cast<std::size_t>(count) < size)
      return failure::disk_full;
    size = 0;
  }
  return 0;
}

int host_truncate(HostFile file) {
  return result_of(ftruncate(fd_of(file), 0), {});
}

int host_flush_to_disk(HostFile file) {
  return result_of(fsync(fd_of(file)), {});
}

int host_take_owner_and_permissions(HostFile file, const HostStatus &like) {
  const int fd = fd_of(file);
  struct stat status {};
  if (fstat(fd, &status) != 0)
    return failure_number_of_error(errno, {});
  if (status.st_uid != like.owner || status.st_gid != like.group) {
    // A process may not give a file away unless it is the super-user; it may give it any group
    // it belongs to. What it may not do it leaves as it was.
    [[maybe_unused]] const bool given = fchown(fd, like.owner, like.group) == 0 ||
                                        fchown(fd, static_cast<uid_t>(-1), like.group) == 0;
    if (fstat(fd, &status) != 0)
      return failure_number_of_error(errno, {});
  }
  // The set-ID and sticky bits of one owner's file would hand rights to another's, as cp does not.
  const bool same_owner = status.st_uid == like.owner && status.st_gid == like.group;
  const mode_t kept_bits = same_owner ? 07777 : 0777;
  return result_of(fchmod(fd, static_cast<mode_t>(like.permissions) & kept_bits), {});
}

int host_close(HostFile &file) {
  const int result = close(fd_of(file));
  const int error_number = errno;
  file = HostFile{};
  // After an interrupted close the descriptor is gone on this host and nothing was lost.
  if (result != 0 && error_number != EINTR)
    return failure_number_of_error(error_number, {});
  return 0;
}

int host_status(HostFile file, HostStatus &status) {
  struct stat found {};
  if (fstat(fd_of(file), &found) != 0)
    return failure_number_of_error(errno, {});
  status = host_status_of(found);
  return 0;
}

int host_path_status(const Text &path, Links links, HostStatus &status) {
  const int flags = links == Links::followed ? 0 : AT_SYMLINK_NOFOLLOW;
  struct stat found {};
  if (fstatat(working_directory_fd, path.c_str(), &found, flags) != 0)
    return failure_number_of_error(errno, path);
  status = host_status_of(found);
  return 0;
}

int host_delete(const Text &path) {
  return result_of(unlinkat(working_directory_fd, path.c_str(), 0), path);
}

int host_delete_open(HostFile file, const Text &path) {
  if (!names_open_file(path, fd_of(file)))
    return failure::write_protected;
  return host_delete(path);
}

bool host_delete_may_reach_other_names() {
  return false;
}

void set_rename_by_link(bool by_link) {
  rename_by_link = by_link;
}

int host_rename_without_replacing(const Text &old_path, const Text &new_path) {
  if (!rename_by_link) {
    const int error_number = native_rename_without_replacing(old_path, new_path);
    if (error_number == 0)
      return 0;
    if (!is_unsupported(error_number))
      return failure_number_of_error(error_number, new_path);
  }
  return link_then_unlink(old_path, new_path);
}

bool host_names_open_file(const Text &path, HostFile file) {
  return names_open_file(path, fd_of(file));
}

void set_exchange_refused(bool refused) {
  exchange_refused = refused;
}

int host_exchange(const Text &path, const Text &other_path, bool &exchanged) {
  exchanged = false;
  if (exchange_refused)
    return 0;
  const int error_number = exchange_names(path, other_path);
  if (error_number == 0)
    exchanged = true;
  if (error_number == 0 || is_unsupported(error_number))
    return 0;
  return failure_number_of_error(error_number, other_path);
}

int host_rename_over_own(const Text &old_path, const Text &own_path, FileIdentity own) {
  if (!names_identity(own_path, own))
    return failure::write_protected;
  const int dir = working_directory_fd;
  return result_of(renameat(dir, old_path.c_str(), dir, own_path.c_str()), old_path);
}

int host_link_open(HostFile file, const Text &old_path, const Text &new_path) {
  const int fd = fd_of(file);
  const int error_number = link_descriptor(fd, new_path);
  if (error_number == 0)
    return 0;
  if (error_number == EEXIST || error_number == EXDEV)
    return failure_number_of_error(error_number, new_path);
  // By name: the old name must be the file's before the link, and the new one after it.
  if (!names_open_file(old_path, fd))
    return failure::write_protected;
  const int by_name = link_by_name(old_path, new_path);
  if (has_no_links(by_name)) {
    if (const int failure_number = rename_to_free_name(old_path, new_path))
      return failure_number;
    if (names_open_file(new_path, fd))
      return 0;
    // Another entry took the old name between the look and the rename: it goes back there.
    static_cast<void>(rename_to_free_name(new_path, old_path));
    return failure::write_protected;
  }
  if (by_name != 0)
    return failure_number_of_error(by_name, new_path);
  if (names_open_file(new_path, fd))
    return 0;
  // Another entry took the old name between the look and the link: the name given it goes
  // again, and it keeps its own.
  static_cast<void>(unlinkat(working_directory_fd, new_path.c_str(), 0)); // a second name
  return failure::write_protected;
}

int host_delete_identified(const Text &path, FileIdentity identity) {
  if (!names_identity(path, identity))
    return failure::write_protected;
  return host_delete(path);
}

void host_flush_directory(std::string_view directory) {
  const Text path(directory.empty() ? "." : directory);
  const int fd = openat(working_directory_fd, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  // Best effort, as said: the renames are done whether or not this makes them durable.
  static_cast<void>(fsync(fd));
  static_cast<void>(close(fd));
}

void host_hold_interruptions() {
  const sigset_t signals = interruption_signal_set();
  sigprocmask(SIG_BLOCK, &signals, &mask_before_hold);
}

void host_release_interruptions() {
  sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

void host_delete_at_interruption(const char *path, FileIdentity identity) noexcept {
  struct stat entry {};
  if (fstatat(working_directory_fd, path, &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      identity_of(entry) != identity)
    return;
  // The run is ending by its interruption: nothing is left to report a failure to.
  static_cast<void>(unlinkat(working_directory_fd, path, 0));
}

std::vector<Text> host_directory_names(const Text &directory) {
  const char *const path = directory.empty() ? "." : directory.c_str();
  const int fd = openat(working_directory_fd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return {};
  DIR *const entries = fdopendir(fd);
  if (entries == nullptr) {
    close(fd);
    return {};
  }
  std::vector<Text> names;
  while (const dirent *const entry = readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }
  closedir(entries);
  return names;
}

} // namespace morvane
