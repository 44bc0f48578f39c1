#pragma once

// The host's file system: one of the three seams below which alone the host is known (the others
// are console/host_console.h and driver/host_start.h). Each host has its own implementation
// beside this header (host_files_posix.cpp, host_files_win32.cpp; WebAssembly takes the POSIX one
// with the calls of host_files_wasm.js).
//
// Paths are given as `resolve_path` returns them; a relative one is taken from the working
// directory. No operation raises a failure: each returns 0, or the failure number that the
// host's error maps onto, and the caller raises it at its own position.

#include "text/text_ops.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

// An open file of the host. What `handle` holds only the host's implementation knows.
struct HostFile {
  std::intptr_t handle = -1;
};

// True while `file` holds an open file.
inline bool is_open(HostFile file) {
  return file.handle != HostFile{}.handle;
}

// Which file an entry is, whatever its names: the device and inode number on POSIX, the volume
// serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// What the host knows of a file or directory.
struct HostStatus {
  bool is_directory = false;
  bool is_regular_file = false;
  // Only when the path was queried with `Links::not_followed`.
  bool is_symbolic_link = false;
  // By the file's own permission bits or attribute, not by what this process may do: a
  // process of the super-user may write anything.
  bool is_read_only = false;
  // The host's permission bits, to give a file that takes this one's place.
  std::uint32_t permissions = 0;
  FileIdentity identity;
  std::int64_t size = 0;
  // The time of the last change of the file's contents, in the host's finest steps.
  std::int64_t modified = 0;
  // The owner and group, on a host whose files have them (POSIX); 0 elsewhere.
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// Whether a path query looks through a symbolic link to what it names.
enum class Links { followed, not_followed };

// The characters that part a path's components, the first being the one to join them with.
std::string_view host_path_separators();

// How many leading characters of `path` name the directory it lies in, its last separator (or a
// drive's ":") included: 0 for a bare name.
std::size_t host_directory_length(std::string_view path);

// Makes relative paths resolve against `directory` from now on, "" being the process's own
// current directory.
[[nodiscard]] int set_working_directory(std::string_view directory);

// Opens the existing file `path` for reading.
[[nodiscard]] int host_open_for_reading(const Text &path, HostFile &file);

// Opens the existing file `path` for writing, keeping its contents; a missing file fails with
// 53, or 76 when a directory on the way is missing too. A symbolic link at the last component
// is not followed (75), and the open never waits, not on a FIFO or a device either: whatever
// it opened, the caller looks at it before writing.
[[nodiscard]] int host_open_for_writing(const Text &path, HostFile &file);

// Creates the new file `path` and opens it for writing and reading; 58 when an entry of that
// name exists, whatever it is (a symbolic link is not followed). The new file is an ordinary one
// that its owner may read and write, whatever the process's file creation mask (the POSIX umask)
// says. Others may delete or rename it while it is open, the tool's own interruption handler
// among them.
[[nodiscard]] int host_create_exclusively(const Text &path, HostFile &file);

// Reads up to `size` bytes from the current position into `bytes`; `count` is 0 at the end.
[[nodiscard]] int host_read(HostFile file, char *bytes, std::size_t size, std::size_t &count);

// Reads up to `size` bytes from `offset` on, leaving the current position where it is. Fails on
// a file that has no positions, such as a pipe.
[[nodiscard]] int host_read_at(HostFile file, std::int64_t offset, char *bytes, std::size_t size,
                               std::size_t &count);

// Writes all `size` bytes; 61 when the host stores fewer.
[[nodiscard]] int host_write(HostFile file, const char *bytes, std::size_t size);

// Empties the open file.
[[nodiscard]] int host_truncate(HostFile file);

// Makes what was written to the file durable, so that a rename over another file may follow.
[[nodiscard]] int host_flush_to_disk(HostFile file);

// Gives the open file what `like` has of owner, group and permission bits, as far as the process
// may set them: the owner and group where it may (else the group alone, else neither), then the
// permission bits, of which set-user-ID, set-group-ID and sticky only when the file has come to
// have both `like`'s owner and group. Nothing on a host whose files have none of these.
[[nodiscard]] int host_take_owner_and_permissions(HostFile file, const HostStatus &like);

// Closes `file`, which is closed afterwards whatever the result: a failure is what the host
// found when storing the last data late.
[[nodiscard]] int host_close(HostFile &file);

// What the open file is.
[[nodiscard]] int host_status(HostFile file, HostStatus &status);

// What `path` names; a missing entry fails with 53, or 76 when a directory on the way is missing.
[[nodiscard]] int host_path_status(const Text &path, Links links, HostStatus &status);

// Deletes the file `path`.
[[nodiscard]] int host_delete(const Text &path);

// Deletes `path`, the name of the open file `file`; 70, touching nothing, when `path` no longer
// names `file` (another entry has taken the name). `file` stays open.
[[nodiscard]] int host_delete_open(HostFile file, const Text &path);

// True where deleting one name of a file may take the file itself, under every other name, with
// it: Windows, where a Unix symbolic link under wine shows as the file it points at.
bool host_delete_may_reach_other_names();

// Renames `old_path` to `new_path`; 58, touching nothing, when `new_path` exists.
[[nodiscard]] int host_rename_without_replacing(const Text &old_path, const Text &new_path);

// True when the entry `path` (a symbolic link not followed) is the open `file`; false too when
// either cannot be looked at.
bool host_names_open_file(const Text &path, HostFile file);

// Swaps the entries of `path` and `other_path` in one step, where the host and the file system
// can: `exchanged` tells whether they were. 0 with `exchanged` false, touching nothing, where
// they cannot (Windows, Node, a FUSE folder); 74 when the two lie on different file systems.
[[nodiscard]] int host_exchange(const Text &path, const Text &other_path, bool &exchanged);

// Renames `old_path` over `own_path`, a name this run made, while it still names the file
// `own`; 70, touching nothing, when another entry has taken it.
[[nodiscard]] int host_rename_over_own(const Text &old_path, const Text &own_path,
                                       FileIdentity own);

// Gives the open file `file`, whose name is `old_path`, the further name `new_path`; 58,
// touching nothing, when `new_path` exists; 70 when `old_path` no longer names `file` (an entry
// met there keeps its names); 74 when the two lie on different file systems. Linked through the
// descriptor where the host can, else by name and looked at through `file` after. On a file
// system without links (the browser's memory) the file is renamed instead, and `old_path` is
// free afterwards. `file` stays open.
[[nodiscard]] int host_link_open(HostFile file, const Text &old_path, const Text &new_path);

// Deletes `path` while it names the file `identity`; 70, touching nothing, when another entry
// has taken the name.
[[nodiscard]] int host_delete_identified(const Text &path, FileIdentity identity);

// Makes the renames in `directory` ("" for the working directory) durable. Best effort: some
// file systems cannot, and the renames themselves have already been done.
void host_flush_directory(std::string_view directory);

// Holds back the interruptions that end a run (POSIX: SIGINT, SIGTERM and SIGHUP; Windows:
// the console's control events) until `host_release_interruptions`, so that a step such as
// creating a scratch file and noting it down is never cut in two. Not nested.
void host_hold_interruptions();
void host_release_interruptions();

// Deletes `path` while the run is being interrupted, when it still names the file `identity`
// (the main thread may hold it open): from a signal handler, so it allocates nothing, takes no
// lock and raises nothing.
void host_delete_at_interruption(const char *path, FileIdentity identity) noexcept;

// The names in `directory` ("" for the working directory), "." and ".." left out; empty when
// it cannot be read.
std::vector<Text> host_directory_names(const Text &directory);

} // namespace morvane
