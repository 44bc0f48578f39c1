#include "files/host_files_win32.h"

#include "files/file_replace.h"
#include "files/host_files.h"
#include "files/line_files.h"
#include "files/paths.h"
#include "support/case_names.h"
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
using testing::PrintTo;

struct ErrorCase {
  const char *what;
  unsigned long error;
  int failure_number;
};

class FailureNumbers : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FailureNumbers, FollowTheHostErrorsMeaning) {
  EXPECT_EQ(failure_number_of_error(GetParam().error), GetParam().failure_number);
}

const ErrorCase error_cases[] = {
    {"file not found", ERROR_FILE_NOT_FOUND, failure::file_not_found},
    {"path not found", ERROR_PATH_NOT_FOUND, failure::path_not_found},
    {"access denied", ERROR_ACCESS_DENIED, failure::access_denied},
    {"too many open files", ERROR_TOO_MANY_OPEN_FILES, failure::no_file_handle},
    {"invalid drive", ERROR_INVALID_DRIVE, failure::no_such_drive},
    {"not the same device", ERROR_NOT_SAME_DEVICE, failure::other_drive},
    {"write protected", ERROR_WRITE_PROTECT, failure::write_protected},
    {"sharing violation", ERROR_SHARING_VIOLATION, failure::write_protected},
    {"lock violation", ERROR_LOCK_VIOLATION, failure::write_protected},
    {"not ready", ERROR_NOT_READY, failure::drive_not_ready},
    {"crc", ERROR_CRC, failure::medium_error},
    {"sector not found", ERROR_SECTOR_NOT_FOUND, failure::medium_error},
    {"disk full", ERROR_DISK_FULL, failure::disk_full},
    {"handle disk full", ERROR_HANDLE_DISK_FULL, failure::disk_full},
    {"file exists", ERROR_FILE_EXISTS, failure::file_exists},
    {"already exists", ERROR_ALREADY_EXISTS, failure::file_exists},
    {"invalid name", ERROR_INVALID_NAME, failure::bad_path},
    {"file name too long", ERROR_FILENAME_EXCED_RANGE, failure::bad_path},
    {"bad path name", ERROR_BAD_PATHNAME, failure::bad_path},
    {"general failure", ERROR_GEN_FAILURE, failure::device_failure},
    {"invalid parameter", ERROR_INVALID_PARAMETER, failure::device_failure},
};

INSTANTIATE_TEST_SUITE_P(HostFilesWin32, FailureNumbers, ::testing::ValuesIn(error_cases),
                         testing::NameFromWhat{});

struct DirectoryCase {
  const char *what;
  const char *path;
  std::size_t length;
};

class DirectoryPart : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryPart, KeepsItsSeparatorOrDrive) {
  EXPECT_EQ(host_directory_length(GetParam().path), GetParam().length);
}

const DirectoryCase directory_cases[] = {
    {"bare name", "FOO.LST", 0},
    {"drive root", "C:\\FOO.LST", 3},
    {"drive relative", "c:foo.lst", 2},
    {"root of the current drive", "\\FOO.LST", 1},
    {"both separators", "a\\b/c.lst", 4},
    {"folder on a drive", "C:\\ASM\\FOO.LST", 7},
    {"slash", "sub/TEMP.TXT", 4},
    {"network share", "\\\\host\\share\\x", 13},
    {"dot in a folder", "C:\\Users\\first.last\\foo", 20},
};

INSTANTIATE_TEST_SUITE_P(HostFilesWin32, DirectoryPart, ::testing::ValuesIn(directory_cases),
                         testing::NameFromWhat{});

struct LongPathCase {
  const char *what;
  std::wstring full;
  std::wstring long_form;
};

class LongPathForm : public ::testing::TestWithParam<LongPathCase> {};

TEST_P(LongPathForm, MarksAWholePathForTheHostsLongNames) {
  EXPECT_EQ(long_path_form(GetParam().full), GetParam().long_form);
}

const std::wstring long_folder(250, L'f');

const LongPathCase long_path_cases[] = {
    {"drive path", L"C:\\" + long_folder + L"\\FOO.LST",
     L"\\\\?\\C:\\" + long_folder + L"\\FOO.LST"},
    {"network path", L"\\\\host\\share\\" + long_folder,
     L"\\\\?\\UNC\\host\\share\\" + long_folder},
    {"already long", L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
};

INSTANTIATE_TEST_SUITE_P(HostFilesWin32, LongPathForm, ::testing::ValuesIn(long_path_cases),
                         testing::NameFromWhat{});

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
  open_input("PROG.LST", 1);
  const HostStatus read = input_status(1);
  close_all();
  NewFile scratch{HostFile{}, open_scratch_output("", 2)};
  write_item(2, "new listing");
  scratch.file = detach_output(2);
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, "PROG.LST", read); }),
            failure::access_denied);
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

// The identity of the file `path` names.
FileIdentity identity_of(const Text &path) {
  HostStatus status;
  EXPECT_EQ(host_path_status(path, Links::not_followed, status), 0) << path;
  return status.identity;
}

TEST_F(HostFilesWin32Test, DeleteAtInterruptionTakesNamesAsTheOtherCallsDo) {
  fs::create_directory(directory / "sub");
  testing::write_file(directory / "TEMP.TXT", "scratch");
  testing::write_file(directory / "sub/TEMP1.TXT", "scratch");
  testing::write_file(directory / "kept.txt", "kept");
  const Text in_sub = directory.string() + "\\sub\\TEMP1.TXT";
  const FileIdentity kept = identity_of("kept.txt");
  host_hold_interruptions();
  host_delete_at_interruption("TEMP.TXT", identity_of("TEMP.TXT"));
  host_delete_at_interruption(in_sub.c_str(), identity_of(in_sub));
  host_delete_at_interruption("\x84t\x87.TXT", kept);
  host_release_interruptions();
  EXPECT_EQ(testing::names_in(directory), (std::set<std::string>{"kept.txt", "sub"}));
  EXPECT_TRUE(testing::names_in(directory / "sub").empty());
}

TEST_F(HostFilesWin32Test, InterruptionDeletesTheScratchTheRunHoldsOpen) {
  testing::write_file(directory / "TEMP.TXT", "not this run's");
  const Text scratch = open_scratch_output("", 2);
  write_item(2, "renumbered so far");
  end_line(2);
  remove_scratch_files_at_interruption();
  close_all();
  forget_scratch_files();
  EXPECT_EQ(scratch, "TEMP1.TXT");
  EXPECT_EQ(testing::names_in(directory), std::set<std::string>{"TEMP.TXT"});
}

TEST_F(HostFilesWin32Test, InterruptionLeavesAFileThatTookTheScratchName) {
  testing::write_file(directory / "TEMP.TXT", "scratch");
  const FileIdentity scratch = identity_of("TEMP.TXT");
  fs::rename(directory / "TEMP.TXT", directory / "moved.txt");
  testing::write_file(directory / "TEMP.TXT", "another program's");
  host_delete_at_interruption("TEMP.TXT", scratch);
  EXPECT_EQ(testing::read_file(directory / "TEMP.TXT"), "another program's");
  EXPECT_EQ(testing::read_file(directory / "moved.txt"), "scratch");
}

TEST_F(HostFilesWin32Test, PathsLongerThanThePlainLimitWork) {
  // Three folders of 100 characters: over 300 characters from the drive on.
  fs::path deep = directory;
  Text relative;
  for (const char letter : {'a', 'b', 'c'}) {
    const std::string folder(100, letter);
    deep /= folder;
    relative += folder + "\\";
  }
  ASSERT_TRUE(CreateDirectoryW(
      long_path_form(directory.wstring() + L"\\" + std::wstring(100, L'a')).c_str(), nullptr));
  ASSERT_TRUE(
      CreateDirectoryW(long_path_form(directory.wstring() + L"\\" + std::wstring(100, L'a') +
                                      L"\\" + std::wstring(100, L'b'))
                           .c_str(),
                       nullptr));
  ASSERT_TRUE(CreateDirectoryW(long_path_form(deep.wstring()).c_str(), nullptr));
  const Text absolute = directory.string() + "\\" + relative + "PROG.LST";
  ASSERT_GT(absolute.size(), longest_plain_path);
  open_output(absolute, 2);
  write_item(2, "listing");
  end_line(2);
  close_all();
  open_input(relative + "prog.lst", 1);
  EXPECT_EQ(read_line(1), "listing");
  close_all();
  const Text scratch = open_scratch_output(directory.string() + "\\" + relative, 2);
  close_all();
  forget_scratch_files();
  delete_file(scratch);
  delete_file(absolute);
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
