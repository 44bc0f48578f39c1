// Whole runs of the tool: file names, open checks, orderly ends and failure reports.

#include "driver/main_sequence.h"
#include "files/host_files.h"
#include "support/case_names.h"
#include "support/e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace morvane::testing {
namespace {

const std::string labelled_listing =
    crlf_lines({listing_line(1, "START MOV AX,BX"), listing_line(2, "JMP START")}) + summary_line();

// The listing and the report share this message, so the name in it tells which of the two could
// not be opened.
std::string unable_to_open(std::string_view name) {
  return banner() + "\nUnable to open " + std::string(name) + "\n\n";
}

// True where a backslash and a drive's ":" part a path, as "/" does everywhere.
constexpr bool backslash_parts_paths() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

struct NameCase {
  const char *what;
  std::vector<std::string> arguments;
  const char *listing_name;
  bool beyond_utf8 = false;              // arguments that are bytes with no UTF-8 meaning
  const char *windows_listing = nullptr; // the listing name where a backslash parts a path
};

class MissingListing : public ::testing::TestWithParam<NameCase> {};

TEST_P(MissingListing, NamesTheDerivedListingAndTouchesNothing) {
  if (GetParam().beyond_utf8)
    MORVANE_SKIP_WITHOUT(Facility::byte_arguments);
  TempDir dir;
  const RunResult run = run_tool(dir.path, GetParam().arguments);
  const bool windows_name = backslash_parts_paths() && GetParam().windows_listing != nullptr;
  EXPECT_EQ(run.console,
            unable_to_open(windows_name ? GetParam().windows_listing : GetParam().listing_name));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(files_in(dir.path).empty());
}

const NameCase name_cases[] = {
    {"plain stem", {"foo"}, "FOO.LST"},
    {"extension dropped", {"foo.asm"}, "FOO.LST"},
    {"empty tail", {}, ".LST"},
    {"dot in a backslashed directory",
     {"c:\\my.dir\\foo"},
     "C:\\MY.LST",
     false,
     "C:\\MY.DIR\\FOO.LST"},
    {"leading dot and backslashes", {"..\\src\\foo"}, ".LST", false, "..\\SRC\\FOO.LST"},
    {"dot in a directory", {"my.dir/foo.asm"}, "MY.DIR/FOO.LST"},
    {"trailing blank stays", {"foo "}, "FOO .LST"},
    {"words joined by one blank", {"foo", "bar"}, "FOO BAR.LST"},
    {"leading blanks dropped", {"  foo"}, "FOO.LST"},
    {"accented letters upper-cased", {"\x84t\x87"}, "\x8ET\x80.LST", true},
};

INSTANTIATE_TEST_SUITE_P(FileNames, MissingListing, ::testing::ValuesIn(name_cases),
                         NameFromWhat{});

// A command tail that names a listing through a path, run in work/ of a fresh directory.
struct PathCase {
  const char *what;
  const char *tail;
  const char *listing; // where the listing lies, from the fresh directory
};

class ListingThroughAPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ListingThroughAPath, IsReadAndItsReportWrittenBesideIt) {
  const PathCase &path = GetParam();
  TempDir dir;
  std::filesystem::create_directories(dir / "work/my.project");
  std::filesystem::create_directories(dir / "src");
  write_file(dir / path.listing, labelled_listing);
  const RunResult run = run_tool(dir / "work", {path.tail});
  EXPECT_EQ(run.console, banner() + counting_line(1) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  std::string report = path.listing;
  report.replace(report.size() - 4, 4, ".REF");
  EXPECT_EQ(read_file(dir / path.listing), labelled_listing);
  EXPECT_EQ(read_file(dir / report), "START         Code defined in line 1 \r\n    2\r\n\r\n");
}

const PathCase path_cases[] = {
    {"extension dropped", "foo.asm", "work/FOO.LST"},
    {"listing named", "FOO.LST", "work/FOO.LST"},
    {"current directory", "./foo", "work/FOO.LST"},
    {"parent directory", "../src/foo.asm", "src/FOO.LST"},
    {"dot in a directory name", "my.project/foo", "work/my.project/FOO.LST"},
};

INSTANTIATE_TEST_SUITE_P(FileNames, ListingThroughAPath, ::testing::ValuesIn(path_cases),
                         NameFromWhat{});

// The listing is good, so the run gets as far as the report and must fail there. The old contents
// are compared as well, since a report emptied before the failure would still be listed.
TEST(OpenChecks, ReadOnlyReportIsUnableToOpenAndKept) {
  TempDir dir;
  write_file(dir / "FOO.LST", labelled_listing);
  write_file(dir / "FOO.REF", "old report");
  make_read_only(dir / "FOO.REF");
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, unable_to_open("FOO.REF"));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(files_in(dir.path), (std::map<std::string, std::string>{{"FOO.LST", labelled_listing},
                                                                    {"FOO.REF", "old report"}}));
}

TEST(OpenChecks, ListingThatIsADirectoryIsUnableToOpen) {
  TempDir dir;
  std::filesystem::create_directory(dir / "FOO.LST");
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, unable_to_open("FOO.LST"));
  EXPECT_EQ(run.exit_status, 1);
}

// files_in shows a directory as an entry with a marker for its contents, so the comparison proves
// that it was neither removed nor replaced.
TEST(OpenChecks, ReportThatIsADirectoryIsUnableToOpenAndKept) {
  TempDir dir;
  write_file(dir / "FOO.LST", labelled_listing);
  std::filesystem::create_directory(dir / "FOO.REF");
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, unable_to_open("FOO.REF"));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(files_in(dir.path), (std::map<std::string, std::string>{{"FOO.LST", labelled_listing},
                                                                    {"FOO.REF", "<directory>"}}));
}

// The existing listing keeps its lower-case name, while the new report is FOO.REF inside the
// existing src: resolve_path corrects the directory and leaves a name without a match as given.
TEST(Runs, ListingFoundIgnoringCaseAndReportWrittenBeside) {
  TempDir dir;
  std::filesystem::create_directory(dir / "src");
  write_file(dir / "src/foo.lst", labelled_listing);
  const RunResult run = run_tool(dir.path, {"src/foo"});
  EXPECT_EQ(run.console, banner() + counting_line(1) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir / "src"),
            (std::map<std::string, std::string>{
                {"foo.lst", labelled_listing},
                {"FOO.REF", "START         Code defined in line 1 \r\n    2\r\n\r\n"}}));
}

// A listing without labels is an orderly end with status 0, not a failure. The old report must go
// all the same, which the map shows by holding the listing alone.
TEST(Runs, NoLabelsGivesTheNoticeAndRemovesAnOldReport) {
  TempDir dir;
  const std::string listing =
      crlf_lines({listing_line(1, "; only a comment"), listing_line(2, "MOV AX,BX"), ""}) +
      summary_line();
  write_file(dir / "FOO.LST", listing);
  write_file(dir / "FOO.REF", "old report");
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, banner() +
                             "Counting labels, 0 labels found\n\n"
                             "FOO.LST contains no labels, cross reference not neccessary.\n\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path), (std::map<std::string, std::string>{{"FOO.LST", listing}}));
}

TEST(Runs, LongConsoleLineWrapsAtEightyColumns) {
  // The notice after a long listing name passes the right edge and starts on a new row.
  TempDir dir;
  // Forty letters and .LST take 44 columns and the notice another 52, which makes 96. The notice
  // moves to the next row whole, with its leading blank, and is not split at column 80. After
  // FOO.LST the same notice ends at column 59 and stays on its row.
  const std::string stem(40, 'A');
  write_file(dir / (stem + ".LST"), summary_line());
  const RunResult run = run_tool(dir.path, {stem});
  EXPECT_EQ(run.console, banner() + "Counting labels, 0 labels found\n\n" + stem +
                             ".LST\n contains no labels, cross reference not neccessary.\n\n");
}

struct FailureCase {
  const char *what;
  std::string listing;
  std::string console_after_banner;
  // In each case below this is also the failure number given to failure_line.
  int exit_status;
};

class FailingListing : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingListing, EndsWithTheFailureReport) {
  TempDir dir;
  write_file(dir / "FOO.LST", GetParam().listing);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, banner() + GetParam().console_after_banner);
  EXPECT_EQ(run.exit_status, GetParam().exit_status);
  // The listing must be unchanged and no report may remain from the run that failed.
  EXPECT_EQ(files_in(dir.path),
            (std::map<std::string, std::string>{{"FOO.LST", GetParam().listing}}));
}

const FailureCase failure_cases[] = {
    {"no summary line", crlf_lines({listing_line(1, "START NOP")}),
     "Counting labels\n" + failure_line(62, 353), 62},
    {"empty listing", "", "Counting labels\n" + failure_line(62, 353), 62},
    {"line over 32750 bytes", std::string(32751, 'x') + "\r\n" + summary_line(),
     "Counting labels\n" + failure_line(15, 354), 15},
    {"number field too large", crlf_lines({listing_line(" 1E9", "START NOP")}) + summary_line(),
     "Counting labels\n" + failure_line(6, 201), 6},
    {"summary after a 1a byte",
     crlf_lines({listing_line(1, "START NOP")}) + "\x1a" + summary_line(),
     "Counting labels\n" + failure_line(62, 353), 62},
};

INSTANTIATE_TEST_SUITE_P(Failures, FailingListing, ::testing::ValuesIn(failure_cases),
                         NameFromWhat{});

TEST(Runs, UnixLineEndsAreReadWhenTheListingHasNoCarriageReturn) {
  TempDir dir;
  // The summary is spelled out with a bare line feed, so the whole listing has no carriage return.
  // The report is still expected with carriage returns, as its line ends do not follow those of
  // the listing.
  write_file(dir / "FOO.LST", listing_line(1, "START NOP") + "\n" + listing_line(2, "JMP START") +
                                  "\n    0 Error(s) detected\n");
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(dir / "FOO.REF"), "START         Code defined in line 1 \r\n    2\r\n\r\n");
}

// Runs one after another in one process, each of which would trip over what the one before left
// if anything were left: a renumbered listing's identity, a failure's console column, a file
// that could not be opened, a larger table.
struct RunInTurn {
  const char *what;
  std::string listing; // FOO.LST; none when empty
};

const RunInTurn runs_in_turn[] = {
    {"renumbered", crlf_lines({listing_line(2, "START NOP"), listing_line(1, "BUF DB 1"),
                               listing_line(3, "JMP START"), listing_line(4, "MOV AX,BUF")}) +
                       summary_line()},
    {"failing", crlf_lines({listing_line(1, "START NOP")})},
    {"no listing", ""},
    {"fewer labels", labelled_listing},
    {"no labels", crlf_lines({listing_line(1, "MOV AX,BX")}) + summary_line()},
};

class RunsInOneProcess : public ::testing::Test {
protected:
  // Back to the process's own directory, which is always there to go back to.
  void TearDown() override { static_cast<void>(set_working_directory("")); }
};

TEST_F(RunsInOneProcess, EachGivesWhatAFreshProcessGives) {
  for (const RunInTurn &run : runs_in_turn) {
    SCOPED_TRACE(run.what);
    TempDir fresh;
    TempDir same;
    if (!run.listing.empty()) {
      write_file(fresh / "FOO.LST", run.listing);
      write_file(same / "FOO.LST", run.listing);
    }
    const RunResult expected = run_tool(fresh.path, {"foo"});
    std::ostringstream console;
    EXPECT_EQ(run_morvane("foo", same.path, console, false), expected.exit_status);
    EXPECT_EQ(console.str(), as_host_rows(expected.console));
    EXPECT_EQ(files_in(same.path), files_in(fresh.path));
  }
}

} // namespace
} // namespace morvane::testing
