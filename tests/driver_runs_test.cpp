// Whole runs of the tool: file names, open checks, orderly ends and failure reports.

#include "support/case_names.h"
#include "support/e2e.h"

#include <gtest/gtest.h>

namespace morvane::testing {
namespace {

const std::string labelled_listing =
    crlf_lines({listing_line(1, "START MOV AX,BX"), listing_line(2, "JMP START")}) + summary_line();

std::string unable_to_open(std::string_view name) {
  return banner() + "\nUnable to open " + std::string(name) + "\n\n";
}

struct NameCase {
  const char *what;
  std::vector<std::string> arguments;
  const char *listing_name;
  bool beyond_utf8 = false; // arguments that are bytes with no UTF-8 meaning
};

class MissingListing : public ::testing::TestWithParam<NameCase> {};

TEST_P(MissingListing, NamesTheDerivedListingAndTouchesNothing) {
  if (GetParam().beyond_utf8)
    MORVANE_SKIP_WITHOUT(Facility::byte_arguments);
  TempDir dir;
  const RunResult run = run_tool(dir.path, GetParam().arguments);
  EXPECT_EQ(run.console, unable_to_open(GetParam().listing_name));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(files_in(dir.path).empty());
}

const NameCase name_cases[] = {
    {"plain stem", {"foo"}, "FOO.LST"},
    {"extension dropped", {"foo.asm"}, "FOO.LST"},
    {"empty tail", {}, ".LST"},
    {"dot in a directory cuts there", {"c:\\my.dir\\foo"}, "C:\\MY.LST"},
    {"leading dot gives empty stem", {"..\\src\\foo"}, ".LST"},
    {"trailing blank stays", {"foo "}, "FOO .LST"},
    {"words joined by one blank", {"foo", "bar"}, "FOO BAR.LST"},
    {"leading blanks dropped", {"  foo"}, "FOO.LST"},
    {"accented letters upper-cased", {"\x84t\x87"}, "\x8ET\x80.LST", true},
};

INSTANTIATE_TEST_SUITE_P(FileNames, MissingListing, ::testing::ValuesIn(name_cases),
                         NameFromWhat{});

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
  int exit_status;
};

class FailingListing : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingListing, EndsWithTheFailureReport) {
  TempDir dir;
  write_file(dir / "FOO.LST", GetParam().listing);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, banner() + GetParam().console_after_banner);
  EXPECT_EQ(run.exit_status, GetParam().exit_status);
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
  write_file(dir / "FOO.LST", listing_line(1, "START NOP") + "\n" + listing_line(2, "JMP START") +
                                  "\n    0 Error(s) detected\n");
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(dir / "FOO.REF"), "START         Code defined in line 1 \r\n    2\r\n\r\n");
}

} // namespace
} // namespace morvane::testing
