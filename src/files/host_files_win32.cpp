#include "files/host_files.h"

#include "files/host_files_win32.h"
#include "text/failure.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace morvane {

namespace {

// The folder relative paths resolve against, "" for the process's own current directory.
std::wstring working_directory;

// Held by `host_hold_interruptions`, and for good by the console's handler once it runs.
SRWLOCK interruptions = SRWLOCK_INIT;

HANDLE handle_of(HostFile file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

HostFile host_file_of(HANDLE handle) {
  return HostFile{reinterpret_cast<std::intptr_t>(handle)};
}

int last_failure() {
  return failure_number_of_error(GetLastError());
}

bool is_wide_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// The longest name of a file or folder on the host's file systems, in UTF-16 units.
constexpr std::size_t longest_name = 255;

bool has_overlong_name(const std::wstring &path) {
  std::size_t length = 0;
  for (const wchar_t c : path) {
    length = is_wide_separator(c) ? 0 : length + 1;
    if (length > longest_name)
      return true;
  }
  return false;
}

// True for a path that names its place without the working directory: "\x", "C:\x", "c:x".
bool is_anchored(const std::wstring &path) {
  if (!path.empty() && is_wide_separator(path.front()))
    return true;
  return path.size() >= 2 && path[1] == L':';
}

// The whole path that `name` names, as the host completes it; `name` itself when it cannot.
std::wstring full_path_of(const std::wstring &name) {
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return name;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size)
    return name;
  full.resize(length);
  return full;
}

// The wide name that the host's calls take for the tool's `path`; false for a byte sequence
// that is no UTF-8, or a name longer than a file system takes, which name no file of this host.
// A path too long for the host's plain names goes in the long form.
bool host_name(std::string_view path, std::wstring &name) {
  std::wstring wide;
  if (!utf8_to_wide(path, wide) || has_overlong_name(wide))
    return false;
  if (!working_directory.empty() && !wide.empty() && !is_anchored(wide))
    wide = working_directory + L'\\' + wide;
  if (wide.size() >= longest_plain_path)
    wide = long_path_form(full_path_of(wide));
  name = std::move(wide);
  return true;
}

std::int64_t whole_of(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// What `attributes` say of a file, `is_disk_file` false for a device or pipe.
HostStatus host_status_of(DWORD attributes, bool is_disk_file, bool is_link) {
  HostStatus status;
  status.is_symbolic_link = is_link;
  status.is_directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.is_regular_file = !status.is_directory && !status.is_symbolic_link && is_disk_file;
  status.is_read_only = !status.is_directory && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.permissions = attributes;
  return status;
}

// What the handle's file information says of the file, device or pipe.
HostStatus host_status_of(const BY_HANDLE_FILE_INFORMATION &found, bool is_disk_file) {
  HostStatus status = host_status_of(found.dwFileAttributes, is_disk_file, false);
  status.identity =
      FileIdentity{found.dwVolumeSerialNumber,
                   static_cast<std::uint64_t>(whole_of(found.nFileIndexHigh, found.nFileIndexLow))};
  status.size = whole_of(found.nFileSizeHigh, found.nFileSizeLow);
  status.modified =
      whole_of(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
  return status;
}

// Opens `path` with the host's CreateFileW arguments.
int open_file(const Text &path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags,
              HostFile &file) {
  std::wstring name;
  if (!host_name(path, name))
    return failure::bad_path;
  const HANDLE handle =
      CreateFileW(name.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return last_failure();
  file = host_file_of(handle);
  return 0;
}

// True when `name` is a symbolic link or a junction: a name that stands for another. Other
// reparse points (a file kept in the cloud, a deduplicated one) are the files themselves.
bool names_link(const std::wstring &name, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return false;
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(name.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  FindClose(search);
  return entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
         entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

bool entry_exists(const std::wstring &name) {
  return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every kind of sharing: for looking at an entry, never in another program's way.
constexpr DWORD any_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The entry `name` itself opened to be looked at (and deleted, with `extra_access` DELETE),
// a link or other reparse point not followed, nor any other program kept from its file.
HANDLE open_entry(const std::wstring &name, DWORD extra_access) {
  return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES | extra_access, any_sharing, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                     nullptr);
}

// The identity of the open `handle`'s file; false when the host does not tell it.
bool identity_of(HANDLE handle, FileIdentity &identity) {
  BY_HANDLE_FILE_INFORMATION found{};
  if (!GetFileInformationByHandle(handle, &found))
    return false;
  identity = host_status_of(found, true).identity;
  return true;
}

// True when the entry `path` (a link not followed) is the open `file`.
bool names_open_file(const Text &path, HostFile file) {
  std::wstring name;
  if (!host_name(path, name))
    return false;
  const HANDLE entry = open_entry(name, 0);
  if (entry == INVALID_HANDLE_VALUE)
    return false;
  FileIdentity entry_identity;
  FileIdentity file_identity;
  const bool same = identity_of(entry, entry_identity) &&
                    identity_of(handle_of(file), file_identity) && entry_identity == file_identity;
  CloseHandle(entry);
  return same;
}

// True when the entry `name` (a link not followed) is the file `identity`.
bool names_identity(const std::wstring &name, FileIdentity identity) {
  const HANDLE entry = open_entry(name, 0);
  if (entry == INVALID_HANDLE_VALUE)
    return false;
  FileIdentity found;
  const bool same = identity_of(entry, found) && found == identity;
  CloseHandle(entry);
  return same;
}

// Deletes the entry opened as `entry` (with DELETE access) when it is the file `identity`:
// through the entry that was looked at, so that no other takes its place in between. 70 when
// it is another.
int delete_if_identified(HANDLE entry, FileIdentity identity) {
  FileIdentity found;
  if (!identity_of(entry, found) || found != identity)
    return failure::write_protected;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition))
    return last_failure();
  return 0;
}

int read_some(HANDLE handle, char *bytes, std::size_t size, OVERLAPPED *at, std::size_t &count) {
  constexpr std::size_t largest_read = 1u << 30;
  DWORD got = 0;
  if (!ReadFile(handle, bytes, static_cast<DWORD>(size < largest_read ? size : largest_read), &got,
                at)) {
    const DWORD error = GetLastError();
    // The end of a file read at an offset, and a pipe whose writer is gone, are its end.
    if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE)
      return failure_number_of_error(error);
    got = 0;
  }
  count = got;
  return 0;
}

} // namespace

std::wstring long_path_form(const std::wstring &full) {
  if (full.starts_with(L"\\\\?\\"))
    return full;
  if (full.starts_with(L"\\\\"))
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool utf8_to_wide(std::string_view bytes, std::wstring &wide) {
  wide.clear();
  if (bytes.empty())
    return true;
  const int size = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0)
    return false;
  wide.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
  return true;
}

bool wide_to_utf8(std::wstring_view wide, Text &bytes) {
  bytes.clear();
  if (wide.empty())
    return true;
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, nullptr);
  if (length <= 0)
    return false;
  bytes.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, bytes.data(), length,
                      nullptr, nullptr);
  return true;
}

int failure_number_of_error(unsigned long error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
    return failure::file_not_found;
  case ERROR_PATH_NOT_FOUND:
  case ERROR_DIRECTORY:
    return failure::path_not_found;
  case ERROR_ACCESS_DENIED:
  case ERROR_CURRENT_DIRECTORY:
    return failure::access_denied;
  case ERROR_TOO_MANY_OPEN_FILES:
    return failure::no_file_handle;
  case ERROR_INVALID_DRIVE:
    return failure::no_such_drive;
  case ERROR_NOT_SAME_DEVICE:
    return failure::other_drive;
  case ERROR_WRITE_PROTECT:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return failure::write_protected;
  case ERROR_NOT_READY:
    return failure::drive_not_ready;
  case ERROR_CRC:
  case ERROR_SEEK:
  case ERROR_SECTOR_NOT_FOUND:
  case ERROR_NOT_DOS_DISK:
    return failure::medium_error;
  case ERROR_HANDLE_DISK_FULL:
  case ERROR_DISK_FULL:
    return failure::disk_full;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
  case ERROR_DIR_NOT_EMPTY:
    return failure::file_exists;
  case ERROR_INVALID_NAME:
  case ERROR_FILENAME_EXCED_RANGE:
  case ERROR_BAD_PATHNAME:
    return failure::bad_path;
  default:
    return failure::device_failure;
  }
}

std::string_view host_path_separators() {
  return "\\/";
}

std::size_t host_directory_length(std::string_view path) {
  const std::size_t separator = path.find_last_of(host_path_separators());
  if (separator != std::string_view::npos)
    return separator + 1;
  const bool has_drive = path.size() >= 2 && path[1] == ':';
  return has_drive ? 2 : 0;
}

int set_working_directory(std::string_view directory) {
  std::wstring name;
  if (!utf8_to_wide(directory, name))
    return failure::bad_path;
  if (!name.empty()) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
      return last_failure();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return failure::path_not_found;
    while (name.size() > 1 && is_wide_separator(name.back()))
      name.pop_back();
  }
  working_directory = std::move(name);
  return 0;
}

int host_open_for_reading(const Text &path, HostFile &file) {
  // Others may read the file meanwhile, and write it: a run reads what is there.
  return open_file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                   FILE_ATTRIBUTE_NORMAL, file);
}

int host_open_for_writing(const Text &path, HostFile &file) {
  // A link (or another reparse point) of that name is not written through.
  std::wstring name;
  if (host_name(path, name)) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && names_link(name, attributes))
      return failure::access_denied;
  }
  // A reparse point that takes its place meanwhile is opened itself, not what it points at.
  return open_file(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, file);
}

int host_create_exclusively(const Text &path, HostFile &file) {
  // Deletion shared: the console's handler deletes the scratch file while the run holds it.
  const int failure_number =
      open_file(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, file);
  if (failure_number != failure::access_denied)
    return failure_number;
  // A folder of that name refuses the create as access denied; it is an entry all the same.
  std::wstring name;
  return host_name(path, name) && entry_exists(name) ? failure::file_exists : failure_number;
}

int host_read(HostFile file, char *bytes, std::size_t size, std::size_t &count) {
  return read_some(handle_of(file), bytes, size, nullptr, count);
}

int host_read_at(HostFile file, std::int64_t offset, char *bytes, std::size_t size,
                 std::size_t &count) {
  const HANDLE handle = handle_of(file);
  if (GetFileType(handle) != FILE_TYPE_DISK)
    return failure::device_failure;
  // A read at an offset moves the position of a handle opened for plain reading: put it back.
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT))
    return last_failure();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const int failure_number = read_some(handle, bytes, size, &at, count);
  if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && failure_number == 0)
    return last_failure();
  return failure_number;
}

int host_write(HostFile file, const char *bytes, std::size_t size) {
  constexpr std::size_t largest_write = 1u << 30;
  while (size > 0) {
    const DWORD piece = static_cast<DWORD>(size < largest_write ? size : largest_write);
    DWORD written = 0;
    if (!WriteFile(handle_of(file), bytes, piece, &written, nullptr))
      return last_failure();
    // A write that stores fewer bytes than given has found the disk full.
    if (written < piece)
      return failure::disk_full;
    bytes += piece;
    size -= piece;
  }
  return 0;
}

int host_truncate(HostFile file) {
  const HANDLE handle = handle_of(file);
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
    return last_failure();
  return 0;
}

int host_flush_to_disk(HostFile file) {
  const HANDLE handle = handle_of(file);
  if (FlushFileBuffers(handle))
    return 0;
  if (GetLastError() != ERROR_ACCESS_DENIED)
    return last_failure();
  // A handle opened for reading may not flush; a second handle for writing may.
  const HANDLE writer = ReOpenFile(handle, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
  if (writer == INVALID_HANDLE_VALUE)
    return last_failure();
  const int failure_number = FlushFileBuffers(writer) ? 0 : last_failure();
  CloseHandle(writer);
  return failure_number;
}

int host_take_owner_and_permissions(HostFile, const HostStatus &) {
  // A new file takes the owner and rights of its folder; of its attributes the tool reads only
  // the read-only one, which a file that may be replaced does not have.
  return 0;
}

int host_close(HostFile &file) {
  const HANDLE handle = handle_of(file);
  file = HostFile{};
  return CloseHandle(handle) ? 0 : last_failure();
}

int host_status(HostFile file, HostStatus &status) {
  BY_HANDLE_FILE_INFORMATION found{};
  const HANDLE handle = handle_of(file);
  if (!GetFileInformationByHandle(handle, &found)) {
    // A console or a pipe has no file information; it is no file of the disk either.
    if (GetFileType(handle) == FILE_TYPE_DISK)
      return last_failure();
    status = host_status_of(FILE_ATTRIBUTE_NORMAL, false, false);
    return 0;
  }
  status = host_status_of(found, GetFileType(handle) == FILE_TYPE_DISK);
  return 0;
}

int host_path_status(const Text &path, Links links, HostStatus &status) {
  std::wstring name;
  if (!host_name(path, name))
    return failure::bad_path;
  WIN32_FILE_ATTRIBUTE_DATA found{};
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &found))
    return last_failure();
  const bool is_link = names_link(name, found.dwFileAttributes);
  const bool followed = links == Links::followed && is_link;
  // Opened for its attributes alone, which no other program's sharing refuses.
  const HANDLE handle = followed
                            ? CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, any_sharing, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                            : open_entry(name, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    if (followed)
      return last_failure();
    // An entry the host shows but will not open: what its attributes say, with no identity.
    status = host_status_of(found.dwFileAttributes, true, is_link);
    return 0;
  }
  HostFile entry = host_file_of(handle);
  const int failure_number = host_status(entry, status);
  static_cast<void>(host_close(entry)); // only looked at: nothing to lose
  status.is_symbolic_link = !followed && is_link;
  status.is_regular_file = status.is_regular_file && !status.is_symbolic_link;
  return failure_number;
}

int host_delete(const Text &path) {
  std::wstring name;
  if (!host_name(path, name))
    return failure::bad_path;
  return DeleteFileW(name.c_str()) ? 0 : last_failure();
}

int host_delete_open(HostFile file, const Text &path) {
  if (!names_open_file(path, file))
    return failure::write_protected;
  return host_delete(path);
}

bool host_delete_may_reach_other_names() {
  return true;
}

int host_rename_without_replacing(const Text &old_path, const Text &new_path) {
  std::wstring old_name;
  std::wstring new_name;
  if (!host_name(old_path, old_name) || !host_name(new_path, new_name))
    return failure::bad_path;
  // The file system ignores case: a new name that differs from the old one in case alone names
  // the old file itself, which exists.
  if (entry_exists(new_name))
    return failure::file_exists;
  return MoveFileExW(old_name.c_str(), new_name.c_str(), 0) ? 0 : last_failure();
}

bool host_names_open_file(const Text &path, HostFile file) {
  return names_open_file(path, file);
}

int host_exchange(const Text &, const Text &, bool &exchanged) {
  // The host has no exchange of two names in one step.
  exchanged = false;
  return 0;
}

int host_rename_over_own(const Text &old_path, const Text &own_path, FileIdentity own) {
  std::wstring old_name;
  std::wstring own_name;
  if (!host_name(old_path, old_name) || !host_name(own_path, own_name))
    return failure::bad_path;
  if (!names_identity(own_name, own))
    return failure::write_protected;
  constexpr DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(old_name.c_str(), own_name.c_str(), flags))
    return 0;
  // A file that another program holds open may not be moved: refused as access denied, as a
  // move over it is.
  if (GetLastError() == ERROR_SHARING_VIOLATION)
    return failure::access_denied;
  return last_failure();
}

int host_link_open(HostFile file, const Text &old_path, const Text &new_path) {
  std::wstring old_name;
  std::wstring new_name;
  if (!host_name(old_path, old_name) || !host_name(new_path, new_name))
    return failure::bad_path;
  if (!names_open_file(old_path, file))
    return failure::write_protected;
  // The file system ignores case: a new name that differs from the old one in case alone names
  // the old file itself, which exists.
  if (entry_exists(new_name))
    return failure::file_exists;
  if (!CreateHardLinkW(new_name.c_str(), old_name.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED)
      return failure_number_of_error(error);
    // A file system without links (FAT): the file is renamed, which refuses a taken name.
    if (!MoveFileExW(old_name.c_str(), new_name.c_str(), MOVEFILE_WRITE_THROUGH))
      return last_failure();
    if (names_open_file(new_path, file))
      return 0;
    // Another entry took the old name between the look and the move: it goes back there.
    static_cast<void>(MoveFileExW(new_name.c_str(), old_name.c_str(), MOVEFILE_WRITE_THROUGH));
    return failure::write_protected;
  }
  if (names_open_file(new_path, file))
    return 0;
  // Another entry took the old name between the look and the link: the name given it goes
  // again, and it keeps its own.
  static_cast<void>(DeleteFileW(new_name.c_str()));
  return failure::write_protected;
}

int host_delete_identified(const Text &path, FileIdentity identity) {
  std::wstring name;
  if (!host_name(path, name))
    return failure::bad_path;
  const HANDLE entry = open_entry(name, DELETE);
  if (entry == INVALID_HANDLE_VALUE)
    return last_failure();
  const int failure_number = delete_if_identified(entry, identity);
  CloseHandle(entry);
  return failure_number;
}

void host_flush_directory(std::string_view) {
  // The replacing move was made with write-through: it is on the disk when it returns.
}

void host_hold_interruptions() {
  AcquireSRWLockExclusive(&interruptions);
}

void host_release_interruptions() {
  ReleaseSRWLockExclusive(&interruptions);
}

void host_delete_at_interruption(const char *path, FileIdentity identity) noexcept {
  // The console's handler thread ends the process after this: one fixed buffer serves.
  static wchar_t name[32768];
  constexpr int room = static_cast<int>(sizeof name / sizeof name[0]) - 1;
  int length = 0;
  const bool relative = !(path[0] == '\\' || path[0] == '/' || (path[0] != 0 && path[1] == ':'));
  if (relative && !working_directory.empty()) {
    length = static_cast<int>(working_directory.size());
    if (length + 1 >= room)
      return;
    working_directory.copy(name, static_cast<std::size_t>(length));
    name[length++] = L'\\';
  }
  const int converted =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name + length, room - length);
  if (converted <= 0)
    return;
  // Deleted through the entry that was checked, so that no other takes its place in between;
  // the main thread's handle shares deletion, and the file goes when the process ends.
  const HANDLE entry =
      CreateFileW(name, DELETE | FILE_READ_ATTRIBUTES, any_sharing, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE)
    return;
  // The run is ending by its interruption: nothing is left to report a failure to.
  static_cast<void>(delete_if_identified(entry, identity));
  CloseHandle(entry);
}

std::vector<Text> host_directory_names(const Text &directory) {
  std::wstring pattern;
  if (!host_name(directory, pattern))
    return {};
  if (pattern.empty())
    pattern = working_directory.empty() ? L"." : working_directory;
  if (!is_wide_separator(pattern.back()) && pattern.back() != L':')
    pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE)
    return {};
  std::vector<Text> names;
  do {
    const std::wstring_view wide = entry.cFileName;
    Text name;
    // A name with no UTF-8 form cannot match a name the tool is given.
    if (wide != L"." && wide != L".." && wide_to_utf8(wide, name))
      names.push_back(std::move(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

} // namespace morvane
