// Whole runs on Windows for the faults of its own: a listing that another program holds open,
// console rows ended with CR LF in binary mode, drives and backslashes in names, UTF-8 names.

#include "support/case_names.h"
#include "support/e2e.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace morvane::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Numbers that restart as after an included file, so the run renumbers the listing.
const std::string listing =
    crlf_lines({listing_line(1, "START NOP"), listing_line(1, "JMP START")}) + summary_line();
const std::string renumbered =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START")}) + summary_line();
const std::string report = "START         Code defined in line 1 \r\n"
                           "    2\r\n"
                           "\r\n";

// The console of a whole run that renumbers `listing_name`.
std::string renumbered_run(const std::string &listing_name) {
  return renumbering_console(listing_name, 1) + ordinary_tail;
}

std::wstring wide(const std::string &path) {
  return std::filesystem::path(std::filesystem::u8path(path)).wstring();
}

// `path` opened by this process, as another program would hold it, sharing only what `sharing`
// allows; closed when the value goes away.
struct HeldOpen {
  HANDLE handle;
  HeldOpen(const std::string &path, DWORD sharing)
      : handle(CreateFileW(wide(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { CloseHandle(handle); }
  HeldOpen(const HeldOpen &) = delete;
  HeldOpen &operator=(const HeldOpen &) = delete;
};

TEST(WindowsRuns, ConsoleRowsEndWithCrLfAndNoByteMore) {
  TempDir dir;
  write_file(dir / "PROG.LST", listing);
  // The raw console, as the pipe carries it: no CR added before the tool's own CR LF.
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.console, renumbered_run("PROG.LST"));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", renumbered}, {"PROG.REF", report}}));
}

TEST(WindowsRuns, ListingHeldOpenWithoutSharingIsUnableToOpen) {
  TempDir dir;
  write_file(dir / "PROG.LST", listing);
  RunResult run;
  {
    const HeldOpen held(dir / "PROG.LST", 0);
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    run = run_tool(dir.path, {"prog"});
  }
  EXPECT_EQ(run.console, banner() + "\nUnable to open PROG.LST\n\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", listing}}));
}

TEST(WindowsRuns, ListingHeldOpenForReadingIsKeptAndTheScratchHoldsTheNewText) {
  TempDir dir;
  write_file(dir / "PROG.LST", listing);
  // Others may read it, but it may be neither written nor replaced while it is held.
  const HeldOpen held(dir / "PROG.LST", FILE_SHARE_READ);
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
  const RunResult run = run_tool(dir.path, {"prog"});
  // The host refuses to move a file over one that is open as access denied.
  EXPECT_EQ(run.exit_status, 75);
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 1) + "\n" + failure_line(75, 425));
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", listing}, {"TEMP.TXT", renumbered}}));
}

// A stem given as an absolute path with its drive, and the listing in a folder of the run's
// directory.
struct AbsoluteStemCase {
  const char *what;
  const char *folder;
  const char *stem_after_directory;
};

const AbsoluteStemCase absolute_stem_cases[] = {
    {"backslashes and slashes mixed", "src", "\\src/prog"},
    // As under C:\Users\first.last\, or the folder a zip unpacks to.
    {"a dot in a folder name does not cut the stem", "first.last", "\\first.last\\prog"},
};

class AbsoluteStem : public ::testing::TestWithParam<AbsoluteStemCase> {};

TEST_P(AbsoluteStem, ReadsTheListingInItsFolder) {
  TempDir dir;
  const std::filesystem::path folder = std::filesystem::u8path(dir / GetParam().folder);
  std::filesystem::create_directory(folder);
  write_file(dir / (std::string(GetParam().folder) + "/prog.lst"), listing);
  std::string stem = dir.path + GetParam().stem_after_directory;
  const RunResult run = run_tool(dir.path, {stem});
  for (char &c : stem)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(run.console, renumbered_run(stem + ".LST"));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir / GetParam().folder),
            (Files{{"prog.lst", renumbered}, {"PROG.REF", report}}));
}

INSTANTIATE_TEST_SUITE_P(WindowsRuns, AbsoluteStem, ::testing::ValuesIn(absolute_stem_cases),
                         testing::NameFromWhat{});

TEST(WindowsRuns, DriveRelativeNameIsTakenFromTheDrivesCurrentFolder) {
  TempDir dir;
  write_file(dir / "PROG.LST", listing);
  ASSERT_EQ(dir.path[1], ':');
  // "c:prog" names PROG.LST in the current folder of drive C, which the tool starts in here.
  const std::string stem = dir.path.substr(0, 2) + "prog";
  const RunResult run = run_tool(dir.path, {stem});
  EXPECT_EQ(run.console, renumbered_run(dir.path.substr(0, 2) + "PROG.LST"));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", renumbered}, {"PROG.REF", report}}));
}

TEST(WindowsRuns, NamesAreUtf8AsOnOtherHosts) {
  TempDir dir;
  // "prüf": the u with diaeresis is C3 BC in UTF-8, neither byte a letter that is upper-cased.
  const std::string stem = "pr\xc3\xbc"
                           "f";
  write_file(std::filesystem::u8path(dir / (stem + ".lst")), listing);
  const RunResult run = run_tool(dir.path, {stem});
  EXPECT_EQ(run.console, renumbered_run("PR\xc3\xbc"
                                        "F.LST"));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(std::filesystem::u8path(dir / (stem + ".lst"))), renumbered);
  EXPECT_EQ(read_file(std::filesystem::u8path(dir / "PR\xc3\xbc"
                                                    "F.REF")),
            report);
}

} // namespace
} // namespace morvane::testing
