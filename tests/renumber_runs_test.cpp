// Whole runs on listings whose numbers do not rise steadily: the listing is renumbered in place,
// and nothing is ever lost on the way.

#include "support/case_names.h"
#include "support/e2e.h"

#include <cctype>
#include <gtest/gtest.h>

#include <filesystem>

namespace morvane::testing {
namespace {

using testing::PrintTo;

using Files = std::map<std::string, std::string>;

// Numbers restarting as after an included file: 1, 2, 3, then 1, 2, then 4, 5. The INCLUDE
// line mentions INNER, so it is one of its references.
const std::string included_listing =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START"),
                listing_line(3, "INCLUDE INNER.ASM"), listing_line(1, "; the included file"),
                listing_line(2, "INNER DW 0"), listing_line(4, "MOV AX,INNER"),
                listing_line(5, "JMP START")}) +
    summary_line();
// The second 1 becomes 4, the second 2 becomes 5, and the old 4 and 5 become 6 and 7. The number
// fields stay four wide, so both texts have the same length.
const std::string included_renumbered =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START"),
                listing_line(3, "INCLUDE INNER.ASM"), listing_line(4, "; the included file"),
                listing_line(5, "INNER DW 0"), listing_line(6, "MOV AX,INNER"),
                listing_line(7, "JMP START")}) +
    summary_line();
const std::string included_report = "START         Code defined in line 1 \r\n"
                                    "    2    7\r\n"
                                    "\r\n"
                                    "INNER         Data defined in line 5 \r\n"
                                    "    3    6\r\n"
                                    "\r\n";

TEST(Renumbering, IncludedFileNumbersBecomeAscendingAndTheReportUsesThem) {
  TempDir dir;
  write_file(dir / "PROG.LST", included_listing);
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 2) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path),
            (Files{{"PROG.LST", included_renumbered}, {"PROG.REF", included_report}}));
}

TEST(Renumbering, EdgeLinesAreCopiedAsTheRulesSay) {
  // Seven characters and eleven blanks fill the 18 columns in front of the number, so "12" ends
  // the line at 20. A new number four wide makes it 22.
  const std::string short_numbered = std::string("0000 90") + std::string(11, ' ') + "12";
  const std::string listing =
      crlf_lines({
          listing_line("   5", "START NOP"),
          listing_line("   5", "JMP START"),             // a duplicate number
          listing_line(" 0.4", "MOV AX,START"),          // converts to 0: kept as read
          listing_line("-0.3", "MOV AX,START"),          // converts to 0: kept as read
          listing_line("  -3", "LOOP1 NOP"),             // unnumbered when counted, renumbered here
          "short line",                                  // 18 characters or fewer: kept
          short_numbered,                                // 20 characters: grows to 22
          listing_line("   9", "JMP LOOP1"),             //
          listing_line("   3", "; 0 Error(s) detected"), // a numbered summary line: kept
          "    12 Symbols",                              // after the summary line: kept
      }) +
      "Symbols\x1a ignored after the end-of-data byte\r\n";
  // Only rewritten lines use up a number: the two 5s become 1 and 2, the lines that convert to 0
  // take none, -3 becomes 3, the short line takes none, 12 becomes 4 and 9 becomes 5. From the
  // summary line on nothing is renumbered. The text stops at the \x1a byte, and "Symbols" gets a
  // line end.
  const std::string renumbered = crlf_lines({
      listing_line(1, "START NOP"),
      listing_line(2, "JMP START"),
      listing_line(" 0.4", "MOV AX,START"),
      listing_line("-0.3", "MOV AX,START"),
      listing_line(3, "LOOP1 NOP"),
      "short line",
      std::string("0000 90") + std::string(11, ' ') + "   4",
      listing_line(5, "JMP LOOP1"),
      listing_line("   3", "; 0 Error(s) detected"),
      "    12 Symbols",
      "Symbols",
  });
  TempDir dir;
  write_file(dir / "PROG.LST", listing);
  const RunResult run = run_tool(dir.path, {"prog"});
  // One label when counted; the renumbered listing has two, and the table holds both.
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 1) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", renumbered},
                                       {"PROG.REF", "START         Code defined in line 1 \r\n"
                                                    "    2\r\n\r\n"
                                                    "LOOP1         Code defined in line 3 \r\n"
                                                    "    5\r\n\r\n"}}));
}

TEST(Renumbering, ExistingTempFileIsLeftUntouched) {
  TempDir dir;
  write_file(dir / "PROG.LST", included_listing);
  write_file(dir / "TEMP.TXT", "the user's own notes");
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.exit_status, 0);
  // A failing run leaves its scratch text under the name TEMP.TXT, as later tests show. With that
  // name taken, the run must still succeed, keep the notes and leave no other file behind.
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", included_renumbered},
                                       {"PROG.REF", included_report},
                                       {"TEMP.TXT", "the user's own notes"}}));
}

// Another name of the listing (a hard link) beside it, under a name of its own or under the
// scratch file's: the renumbered listing is a new file, and the other name keeps the old text.
struct HardLinkCase {
  const char *what;
  const char *name;
};

class HardLinkedListing : public ::testing::TestWithParam<HardLinkCase> {};

TEST_P(HardLinkedListing, OtherNameKeepsTheOldText) {
  const std::string name = GetParam().name;
  TempDir dir;
  write_file(dir / "PROG.LST", included_listing);
  make_hard_link(dir / "PROG.LST", dir / name);
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 2) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", included_renumbered},
                                       {"PROG.REF", included_report},
                                       {name, included_listing}}));
}

INSTANTIATE_TEST_SUITE_P(Renumbering, HardLinkedListing,
                         ::testing::Values(HardLinkCase{"a name of its own", "COPY.LST"},
                                           HardLinkCase{"the scratch file's name", "TEMP.TXT"}),
                         NameFromWhat());

TEST(Renumbering, TempFileThatIsASymbolicLinkIsNotFollowed) {
  MORVANE_SKIP_WITHOUT(Facility::symbolic_links);
  TempDir dir;
  TempDir elsewhere;
  write_file(dir / "PROG.LST", included_listing);
  write_file(elsewhere / "victim", "precious");
  std::filesystem::create_symlink(elsewhere / "victim", dir / "temp.txt");
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(elsewhere / "victim"), "precious");
  // files_in shows a link as "-> " and its target, so this also checks that the link itself was
  // neither removed nor replaced by a regular file.
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", included_renumbered},
                                       {"PROG.REF", included_report},
                                       {"temp.txt", "-> " + (elsewhere / "victim")}}));
}

TEST(Renumbering, ReadOnlyListingIsKeptAndTheScratchHoldsTheNewText) {
  TempDir dir;
  write_file(dir / "PROG.LST", included_listing);
  make_read_only(dir / "PROG.LST");
  const RunResult run = run_tool(dir.path, {"prog"});
  // The extra "\n" is a blank row before the failure row. ordinary_tail is absent because the run
  // stops before the label passes, so no PROG.REF is expected either. The failure number is also
  // the exit status.
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 2) + "\n" + failure_line(75, 423));
  EXPECT_EQ(run.exit_status, 75);
  EXPECT_EQ(files_in(dir.path),
            (Files{{"PROG.LST", included_listing}, {"TEMP.TXT", included_renumbered}}));
}

TEST(Renumbering, FullDiskKeepsTheListingAndWhatWasWritten) {
  MORVANE_SKIP_WITHOUT(Facility::file_size_limit);
  TempDir dir;
  write_file(dir / "PROG.LST", included_listing);
  // The first two lines take 34 bytes each with their CR LF, so 100 bytes end 32 bytes into the
  // third, just after "INCLUDE I". The expected scratch text is therefore cut in mid-line.
  const long limit = 100;
  const RunResult run = run_tool(dir.path, {"prog"}, limit);
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 2) + "\n" + failure_line(61, 325));
  EXPECT_EQ(run.exit_status, 61);
  EXPECT_EQ(files_in(dir.path), (Files{{"PROG.LST", included_listing},
                                       {"TEMP.TXT", included_renumbered.substr(0, limit)}}));
}

TEST(Renumbering, ListingOnAnotherFileSystemIsReplacedThere) {
  const std::string other_root = other_file_system_root();
  if (other_root.empty())
    GTEST_SKIP() << "no second file system on this machine";
  TempDir dir;
  TempDir other(other_root);
  write_file(other / "prog.lst", included_listing);
  std::string stem = other / "prog";
  const RunResult run = run_tool(dir.path, {stem});
  // The console shows the whole path in upper case, directories included, while the file keeps its
  // lower-case name. The cast is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char &c : stem)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(run.console, renumbering_console(stem + ".LST", 2) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  // The report belongs beside the listing, so nothing may appear in the directory the tool runs
  // in.
  EXPECT_TRUE(files_in(dir.path).empty());
  EXPECT_EQ(files_in(other.path),
            (Files{{"prog.lst", included_renumbered}, {"PROG.REF", included_report}}));
}

// A listing numbered 9999 and then 1, 2, 3, ... afresh (a 4-place field going round after 9999),
// `lines` numbered lines in all: START on the first, a mention of it on the second.
std::string numbered_afresh(int lines) {
  std::vector<std::string> text = {listing_line(9999, "START NOP"), listing_line(1, "JMP START")};
  for (int k = 2; k < lines; ++k)
    text.push_back(listing_line((k - 1) % 9999 + 1, "NOP"));
  return crlf_lines(text) + summary_line();
}

struct AfreshCase {
  const char *what;
  int lines;
};

class NumberedAfresh : public ::testing::TestWithParam<AfreshCase> {};

// The counting pass finds every line but the first out of order; the definition pass, reading
// the renumbered listing, counts again from nothing and finds none.
TEST_P(NumberedAfresh, RenumberedListingGivesItsReport) {
  TempDir dir;
  write_file(dir / "PROG.LST", numbered_afresh(GetParam().lines));
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.console, renumbering_console("PROG.LST", 1) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(dir / "PROG.REF"), "START         Code defined in line 1 \r\n    2\r\n\r\n");
  const std::string listing = read_file(dir / "PROG.LST");
  EXPECT_TRUE(listing.starts_with(crlf_lines(
      {listing_line(1, "START NOP"), listing_line(2, "JMP START"), listing_line(3, "NOP")})));
  EXPECT_TRUE(listing.ends_with(listing_line("%" + std::to_string(GetParam().lines), "NOP") +
                                "\r\n" + summary_line()));
}

INSTANTIATE_TEST_SUITE_P(Renumbering, NumberedAfresh,
                         ::testing::Values(AfreshCase{"22771 lines", 22771},
                                           AfreshCase{"30000 lines", 30000},
                                           AfreshCase{"32767 lines, the most numbers", 32767}),
                         NameFromWhat());

TEST(Renumbering, ReplacedListingKeepsItsPermissionBits) {
  MORVANE_SKIP_WITHOUT(Facility::mode_bits);
  TempDir dir;
  write_file(dir / "PROG.LST", included_listing);
  // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement that
  // lost the bits would show.
  std::filesystem::permissions(dir / "PROG.LST", std::filesystem::perms(0640));
  // ASSERT ends the test here, because after a failed run the old listing could still be in place
  // and pass the check on its bits.
  ASSERT_EQ(run_tool(dir.path, {"prog"}).exit_status, 0);
  EXPECT_EQ(std::filesystem::status(dir / "PROG.LST").permissions(), std::filesystem::perms(0640));
}

} // namespace
} // namespace morvane::testing
