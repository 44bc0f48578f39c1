#include "support/file_size_limit.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/wide_names_win32.h"

#include <filesystem>
#include <stdexcept>

namespace morvane::testing {

namespace {

// Windows refuses to delete a file that has the read-only attribute, so remove_tree calls this
// before remove_all. An iterator that fails to open or to advance becomes the end iterator, which
// ends the loop without an exception.
void clear_read_only_attributes(const std::filesystem::path &path) {
  std::error_code ignored;
  for (auto entry = std::filesystem::recursive_directory_iterator(path, ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored))
    SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace

std::string make_temp_dir(const std::string &parent) {
  // The process id keeps test processes running side by side apart, and the counter separates the
  // directories within one process.
  static unsigned serial = 0;
  const std::wstring base = wide(parent);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = base + L"\\morvane-test-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++serial);
    if (CreateDirectoryW(name.c_str(), nullptr))
      return utf8(name);
    // Only a name already taken, perhaps left by an earlier process with the same id, is worth
    // another number; other errors would repeat.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw std::runtime_error("cannot make a directory in " + parent);
}

std::string temp_root() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  // When the buffer is too small, GetTempPathW returns the size it needs, so a length above
  // MAX_PATH means `path` was not filled.
  if (length == 0 || length > MAX_PATH)
    throw std::runtime_error("no folder for temporary files");
  std::wstring root(path, length);
  // Callers add their own separator. A root such as "C:\" has 3 characters and keeps its
  // backslash, because "C:" alone means the current folder of that drive.
  while (root.size() > 3 && root.back() == L'\\')
    root.pop_back();
  return utf8(root);
}

void remove_tree(const std::string &path) {
  const std::filesystem::path tree(wide(path));
  clear_read_only_attributes(tree);
  std::error_code ignored;
  std::filesystem::remove_all(tree, ignored);
}

int run_with_file_size_limit(long, const std::function<int()> &) {
  return -1;
}

void make_read_only(const std::string &path) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // The read-only bit is added to the attributes read above, so the others stay set.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
    throw std::runtime_error("cannot make " + path + " read-only");
}

void make_fifo(const std::string &path) {
  throw std::runtime_error("no FIFO can be made at " + path + " on Windows");
}

void make_hard_link(const std::string &path, const std::string &link) {
  std::filesystem::create_hard_link(path, link);
}

std::string other_file_system_root() {
  // wine gives the whole Unix file system the drive Z:, on which /dev/shm is a memory file
  // system; a Windows machine may have no second drive at all.
  const std::wstring shm = L"Z:\\dev\\shm";
  const DWORD attributes = GetFileAttributesW(shm.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return {};
  // Another drive only if a move from the temporary folder to it has to copy.
  const std::string probe = make_temp_dir(temp_root());
  const std::wstring from = wide(probe);
  const std::wstring to = shm + L"\\morvane-probe-" + std::to_wstring(GetCurrentProcessId());
  // Without MOVEFILE_COPY_ALLOWED a directory cannot move to another volume, and the call fails
  // with ERROR_NOT_SAME_DEVICE.
  const bool moved = MoveFileExW(from.c_str(), to.c_str(), 0);
  // The error is read before RemoveDirectoryW, which could replace it.
  const bool other_drive = !moved && GetLastError() == ERROR_NOT_SAME_DEVICE;
  // The probe is removed from wherever the move left it.
  RemoveDirectoryW(moved ? to.c_str() : from.c_str());
  return other_drive ? utf8(shm) : "";
}

} // namespace morvane::testing
