#include "files/host_files_win32.h"

#include "files/file_replace.h"
#include "files/host_files.h"
#include "files/line_files.h"
#include "files/paths.h"
#include "support/failures.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using testing::failure_raised_by;

TEST(HostFilesWin32, FailureNumbersByMeaning) {
  const struct {
    unsigned long error;
    int failure_number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, failure::file_not_found},
      {ERROR_PATH_NOT_FOUND, failure::path_not_found},
      {ERROR_ACCESS_DENIED, failure::access_denied},
      {ERROR_TOO_MANY_OPEN_FILES, failure::no_file_handle},
      {ERROR_INVALID_DRIVE, failure::no_such_drive},
      {ERROR_NOT_SAME_DEVICE, failure::other_drive},
      {ERROR_WRITE_PROTECT, failure::write_protected},
      {ERROR_SHARING_VIOLATION, failure::write_protected},
      {ERROR_LOCK_VIOLATION, failure::write_protected},
      {ERROR_NOT_READY, failure::drive_not_ready},
      {ERROR_CRC, failure::medium_error},
      {ERROR_SECTOR_NOT_FOUND, failure::medium_error},
      {ERROR_DISK_FULL, failure::disk_full},
      {ERROR_HANDLE_DISK_FULL, failure::disk_full},
      {ERROR_FILE_EXISTS, failure::file_exists},
      {ERROR_ALREADY_EXISTS, failure::file_exists},
      {ERROR_INVALID_NAME, failure::bad_path},
      {ERROR_FILENAME_EXCED_RANGE, failure::bad_path},
      {ERROR_BAD_PATHNAME, failure::bad_path},
      {ERROR_GEN_FAILURE, failure::device_failure},
      {ERROR_INVALID_PARAMETER, failure::device_failure},
  };
  for (const auto &c : cases)
    EXPECT_EQ(failure_number_of_error(c.error), c.failure_number) << c.error;
}

TEST(HostFilesWin32, DirectoryPartKeepsItsSeparatorOrDrive) {
  const struct {
    const char *path;
    std::size_t length;
  } cases[] = {
      {"FOO.LST", 0},    {"C:\\FOO.LST", 3},      {"c:foo.lst", 2},    {"\\FOO.LST", 1},
      {"a\\b/c.lst", 4}, {"C:\\ASM\\FOO.LST", 7}, {"sub/TEMP.TXT", 4}, {"\\\\host\\share\\x", 13},
  };
  for (const auto &c : cases)
    EXPECT_EQ(host_directory_length(c.path), c.length) << c.path;
}

TEST(HostFilesWin32, NamesConvertBetweenUtf8AndUtf16) {
  std::wstring wide;
  EXPECT_TRUE(utf8_to_wide("pr\xc3\xbc"
                           "f",
                           wide));
  EXPECT_EQ(wide, L"pr\u00fcf");
  Text bytes;
  EXPECT_TRUE(wide_to_utf8(L"\u00c4\U0001F600", bytes));
  EXPECT_EQ(bytes, "\xc3\x84\xf0\x9f\x98\x80");
  // Bytes of code page 437 that are no UTF-8, and a lone surrogate, have no other form.
  EXPECT_FALSE(utf8_to_wide("\x84t\x87", wide));
  EXPECT_FALSE(wide_to_utf8(std::wstring(1, static_cast<wchar_t>(0xD800)), bytes));
}

class HostFilesWin32Test : public ::testing::Test {
protected:
  void TearDown() override { close_all_quietly(); }

  testing::WorkDir work_dir;
  const fs::path directory{work_dir.path()};
};

TEST_F(HostFilesWin32Test, NamesResolveAsWrittenInAnyCaseAndWithEitherSeparator) {
  fs::create_directory(directory / "src");
  testing::write_file(directory / "src/foo.lst", "listing\r\n");
  for (const char *path : {"SRC\\FOO.LST", "Src/Foo.Lst", "src\\NEW.REF", "NONE\\X.LST"})
    EXPECT_EQ(resolve_path(path), path);
  const Text absolute = directory.string() + "\\SRC\\FOO.LST";
  EXPECT_EQ(resolve_path(absolute), absolute);
  open_input("SRC\\FOO.LST", 1);
  EXPECT_EQ(read_line(1), "listing");
  close_all();
  open_input(absolute, 1);
  EXPECT_EQ(read_line(1), "listing");
}

TEST_F(HostFilesWin32Test, ScratchBesideAListingOnADriveRootOrDriveFolder) {
  // A second scratch file is made in the listing's directory: "C:\" for C:\X, "c:" for c:X.
  EXPECT_EQ(host_directory_length("C:\\PROG.LST"), 3u);
  EXPECT_EQ(host_directory_length("c:PROG.LST"), 2u);
  // The process's current folder is the current folder of its drive.
  wchar_t current[MAX_PATH + 1];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH + 1, current), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(directory.c_str()));
  const std::string drive = directory.string().substr(0, 2);
  const Text scratch = open_scratch_output(drive, 2);
  close_all();
  SetCurrentDirectoryW(current);
  EXPECT_EQ(scratch, drive + "TEMP.TXT");
  EXPECT_EQ(testing::names_in(directory), std::set<std::string>{"TEMP.TXT"});
}

TEST_F(HostFilesWin32Test, NamesThatNoFileCanHaveAreBadPaths) {
  EXPECT_EQ(failure_raised_by([] { open_input("\x84t\x87.LST", 1); }), failure::bad_path);
  EXPECT_EQ(failure_raised_by([] { open_output(std::string(256, 'n') + ".REF", 1); }),
            failure::bad_path);
  EXPECT_TRUE(testing::names_in(directory).empty());
}

TEST_F(HostFilesWin32Test, ReadOnlyAttributeRefusesOutputDeleteAndReplace) {
  testing::write_file(directory / "prog.lst", "old listing");
  testing::make_read_only((directory / "prog.lst").string());
  EXPECT_EQ(failure_raised_by([] { open_output("PROG.LST", 1); }), failure::access_denied);
  EXPECT_EQ(failure_raised_by([] { delete_file("PROG.LST"); }), failure::access_denied);
  const Text scratch = open_scratch_output("", 2);
  write_item(2, "new listing");
  close_all();
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, "PROG.LST"); }), failure::access_denied);
  EXPECT_EQ(testing::read_file(directory / "prog.lst"), "old listing");
  EXPECT_EQ(testing::read_file(directory / "TEMP.TXT"), "new listing");
  EXPECT_NE(GetFileAttributesW((directory / "prog.lst").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(HostFilesWin32Test, FileHeldWithoutSharingIsASharingConflict) {
  testing::write_file(directory / "prog.lst", "listing\r\n");
  const HANDLE held = CreateFileW((directory / "prog.lst").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(failure_raised_by([] { open_input("PROG.LST", 1); }), failure::write_protected);
  EXPECT_EQ(failure_raised_by([] { open_output("PROG.LST", 1); }), failure::write_protected);
  CloseHandle(held);
  open_input("PROG.LST", 1);
  EXPECT_EQ(read_line(1), "listing");
}

TEST_F(HostFilesWin32Test, DeleteAtInterruptionTakesNamesAsTheOtherCallsDo) {
  fs::create_directory(directory / "sub");
  testing::write_file(directory / "TEMP.TXT", "scratch");
  testing::write_file(directory / "sub/TEMP1.TXT", "scratch");
  testing::write_file(directory / "kept.txt", "kept");
  host_hold_interruptions();
  host_delete_at_interruption("TEMP.TXT");
  host_delete_at_interruption((directory.string() + "\\sub\\TEMP1.TXT").c_str());
  host_delete_at_interruption("\x84t\x87.TXT");
  host_release_interruptions();
  EXPECT_EQ(testing::names_in(directory), (std::set<std::string>{"kept.txt", "sub"}));
  EXPECT_TRUE(testing::names_in(directory / "sub").empty());
}

TEST_F(HostFilesWin32Test, FilesAreBytesWithoutTextModeTranslation) {
  open_output("OUT.TXT", 2);
  write_item(2, "A\nB\x1a");
  end_line(2);
  close_all();
  EXPECT_EQ(testing::read_file(directory / "OUT.TXT"), "A\nB\x1a\r\n");
}

} // namespace
} // namespace morvane
