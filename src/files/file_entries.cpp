#include "files/file_table.h"
#include "files/line_files.h"
#include "files/paths.h"

// Deleting and renaming files by name.

namespace morvane {

namespace {

bool fits_rename(std::string_view path) {
  constexpr std::size_t longest_rename_path = 127;
  return path.size() <= longest_rename_path && path.find_first_of("*?") == std::string_view::npos;
}

} // namespace

void delete_file(std::string_view path) {
  if (path.empty())
    raise_failure(failure::illegal_argument, delete_empty_path);
  const Text resolved = resolve_path(path);
  HostStatus status;
  if (int failure_number = host_path_status(resolved, Links::followed, status)) {
    if (failure_number == failure::path_not_found)
      failure_number = failure::file_not_found;
    raise_failure(failure_number, delete_status);
  }
  if (!status.is_regular_file)
    raise_failure(failure::file_not_found, delete_not_a_file);
  // Root may delete anything; a file without its owner's write permission is read-only here.
  if (status.is_read_only)
    raise_failure(failure::access_denied, delete_read_only);
  if (const int failure_number = host_delete(resolved))
    raise_failure(failure_number, delete_refused);
}

void delete_file_sparing(std::string_view path, std::string_view kept) {
  if (host_delete_may_reach_other_names()) {
    HostStatus deleted;
    HostStatus spared;
    if (host_path_status(resolve_path(path), Links::not_followed, deleted) == 0 &&
        host_path_status(resolve_path(kept), Links::followed, spared) == 0 &&
        deleted.identity == spared.identity)
      raise_failure(failure::access_denied, delete_would_reach_kept);
  }
  delete_file(path);
}

void delete_if_link(std::string_view path) {
  const Text resolved = resolve_path(path);
  HostStatus status;
  const int failure_number = host_path_status(resolved, Links::not_followed, status);
  if (failure_number == failure::file_not_found || failure_number == failure::path_not_found)
    return;
  if (failure_number != 0)
    raise_failure(failure_number, delete_link_status);
  if (!status.is_symbolic_link)
    return;
  if (const int delete_failure = host_delete(resolved))
    raise_failure(delete_failure, delete_link_refused);
}

void rename_file(std::string_view old_path, std::string_view new_path) {
  if (!fits_rename(old_path))
    raise_failure(failure::bad_path, rename_old_bad_path);
  if (!fits_rename(new_path))
    raise_failure(failure::bad_path, rename_new_bad_path);
  const Text resolved_old = resolve_path(old_path);
  HostStatus status;
  if (int failure_number = host_path_status(resolved_old, Links::not_followed, status)) {
    if (failure_number == failure::path_not_found)
      failure_number = failure::file_not_found;
    raise_failure(failure_number, rename_old_status);
  }
  // A case variant of the new name resolves to that existing entry, so it counts as existing.
  const Text resolved_new = resolve_path(new_path);
  if (const int failure_number = host_rename_without_replacing(resolved_old, resolved_new))
    raise_failure(failure_number, rename_refused);
}

} // namespace morvane
