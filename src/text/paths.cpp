#include "text/paths.h"

#include "text/failure.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace {

int working_directory_fd = AT_FDCWD;

bool entry_exists(const Text &path) {
  struct stat status {};
  return fstatat(working_directory_fd, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool is_dot_entry(std::string_view name) {
  return name == "." || name == "..";
}

// The name in `directory` (a path as far as resolved, "" for the working directory) that
// matches `name` ignoring case, the first in byte order; "" when none does.
Text case_variant_in(const Text &directory, std::string_view name) {
  const char *const directory_path = directory.empty() ? "." : directory.c_str();
  const int directory_fd =
      openat(working_directory_fd, directory_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd < 0)
    return {};
  DIR *const entries = fdopendir(directory_fd);
  if (entries == nullptr) {
    close(directory_fd);
    return {};
  }
  Text best;
  while (const dirent *const entry = readdir(entries)) {
    const std::string_view candidate = entry->d_name;
    if (is_dot_entry(candidate) || !names_match_ignoring_case(candidate, name))
      continue;
    if (best.empty() || candidate < std::string_view(best))
      best = candidate;
  }
  closedir(entries);
  return best;
}

// True when the directory that holds `resolved_path` exists (always for a bare name).
bool directory_of_path_exists(std::string_view resolved_path) {
  const std::size_t slash = resolved_path.rfind('/');
  if (slash == std::string_view::npos)
    return true;
  const Text directory(resolved_path.substr(0, slash + 1));
  struct stat status {};
  return fstatat(working_directory_fd, directory.c_str(), &status, 0) == 0 &&
         S_ISDIR(status.st_mode);
}

} // namespace

void set_working_directory(int directory_fd) {
  working_directory_fd = directory_fd;
}

int working_directory() {
  return working_directory_fd;
}

bool names_match_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto a_byte = static_cast<unsigned char>(a[i]);
    const auto b_byte = static_cast<unsigned char>(b[i]);
    if (upper_case_byte(a_byte) != upper_case_byte(b_byte))
      return false;
  }
  return true;
}

Text resolve_path(std::string_view path) {
  Text resolved;
  resolved.reserve(path.size());
  std::size_t start = 0;
  if (path.starts_with('/')) {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view component = path.substr(start, end - start);
    const Text directory = resolved;
    resolved += component;
    // "." and ".." always exist; an empty component (a doubled or final "/") names no entry.
    if (!component.empty() && !entry_exists(resolved)) {
      const Text variant = case_variant_in(directory, component);
      if (variant.empty()) {
        resolved += path.substr(end);
        return resolved;
      }
      resolved.replace(directory.size(), component.size(), variant);
    }
    if (slash == std::string_view::npos)
      return resolved;
    resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

int path_failure_number(int error_number, std::string_view resolved_path) {
  switch (error_number) {
  case ENOENT:
    return directory_of_path_exists(resolved_path) ? failure::file_not_found
                                                   : failure::path_not_found;
  case ENOTDIR:
    return failure::path_not_found;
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
    return failure::write_protected;
  case ENAMETOOLONG:
    return failure::bad_path;
  default:
    return failure::device_failure;
  }
}

} // namespace morvane
