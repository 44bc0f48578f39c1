#include "listing/renumber.h"

#include "driver/run_state.h"
#include "files/line_files.h"
#include "listing/scanner.h"
#include "support/failures.h"
#include "support/file_size_limit.h"
#include "support/host_faults.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using testing::code_columns;
using testing::crlf_lines;
using testing::failure_raised_by;
using testing::listing_line;
using testing::names_in;
using testing::PrintTo;
using testing::read_file;
using testing::summary_with_warnings;
using testing::write_file;

// `number` as the renumbering writes it: right-aligned in 4 places, or "%" and its digits.
std::string new_field(int number) {
  const std::string digits = std::to_string(number);
  // The field has 4 places: 7 becomes three blanks and 7, 9999 fills it, and 10000 becomes %10000,
  // which lengthens the line instead of cutting digits.
  if (digits.size() > 4)
    return "%" + digits;
  return std::string(4 - digits.size(), ' ') + digits;
}

// A listing of `count` numbered lines, all numbered 1, then the summary line.
std::string listing_of_ones(int count) {
  std::string text;
  for (int line = 0; line < count; ++line)
    text += listing_line("1", "NOP") + "\r\n";
  return text + summary_with_warnings + "\r\n";
}

// The same listing renumbered, its first `count` numbered lines only.
std::string renumbered_ones(int count) {
  std::string text;
  for (int number = 1; number <= count; ++number)
    text += std::string(code_columns) + new_field(number) + " NOP\r\n";
  return text;
}

// The listing and the working directory, where the scratch file is made, in a fresh directory.
class RenumberTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_run_state();
    listing_name = directory_ + "/PROG.LST";
    leave_counting_values();
  }

  // After a failure files may still be open, and their fixed numbers are shared between tests, so
  // they are closed before the next one starts.
  void TearDown() override { close_all_quietly(); }

  // What the counting pass left, which the renumbering must keep.
  static void leave_counting_values() {
    scanner.line_number = 33;
    scanner.highest_line_number = 40;
    scanner.out_of_order_count = 3;
    scanner.label_count = 12;
    scanner.is_label = true;
    scanner.first_word = "LAST";
    scanner.rest_text = "DB 1 ";
  }

  // summary_position is not checked here: it is the one scanner field that the renumbering code
  // itself assigns.
  static void expect_counting_values_kept() {
    EXPECT_EQ(scanner.line_number, 33);
    EXPECT_EQ(scanner.highest_line_number, 40);
    EXPECT_EQ(scanner.out_of_order_count, 3);
    EXPECT_EQ(scanner.label_count, 12);
    EXPECT_TRUE(scanner.is_label);
    EXPECT_EQ(scanner.first_word, "LAST");
    EXPECT_EQ(scanner.rest_text, "DB 1 ");
  }

  // The failure number of renumber_listing, 0 when it succeeds. Whatever was written before a
  // failure is written out, as the end of a run does.
  static int renumber_failure() {
    const int failure_number = failure_raised_by(renumber_listing);
    // A successful run has already gone through close_all. A failure while copying skips it, and
    // the scratch would still be open when scratch_text reads it.
    if (failure_number != 0)
      close_all_quietly();
    return failure_number;
  }

  std::string scratch_text() const { return read_file(directory_ + "/TEMP.TXT"); }

  // Must stay declared before directory_, whose initializer calls path() on it; members are built
  // in declaration order.
  testing::WorkDir work_dir_;
  const std::string directory_ = work_dir_.path();
};

TEST_F(RenumberTest, KeepsTheNumbersTheLinesHadBefore) {
  numbers_before_renumbering = {99};
  write_file(listing_name,
             crlf_lines({listing_line("7", "A DB 1"), "short line", listing_line("0.4", "NOP"),
                         listing_line("-3", "NOP"), listing_line("1", "B DB 2"),
                         listing_line("12", "Error(s) detected"), listing_line("5", "NOP")}));
  renumber_listing();
  EXPECT_EQ(numbers_before_renumbering, (std::vector<Integer>{7, -3, 1}));
}

struct CopyCase {
  const char *what;
  std::string listing;
  std::string expected;
};

class RenumberCopy : public RenumberTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(RenumberCopy, RewritesTheListingByteForByte) {
  const CopyCase &c = GetParam();
  leave_counting_values();
  write_file(listing_name, c.listing);
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), c.expected);
  EXPECT_EQ(names_in(directory_), std::set<std::string>{"PROG.LST"});
  EXPECT_GE(scanner.summary_position, 3);
  expect_counting_values_kept();
}

const std::string code(code_columns);

const CopyCase copy_cases[] = {
    {"numbers_restart_after_include",
     crlf_lines({"Listing of PROG.ASM     Page 1", listing_line("1", "A DB 1"),
                 listing_line("2", "INCLUDE DEFS.ASM"), listing_line("1", "B EQU 5"),
                 listing_line("2", "; end of DEFS"), listing_line("3", "NOP"),
                 summary_with_warnings}),
     crlf_lines({"Listing of PROG.ASM     Page 1", listing_line("1", "A DB 1"),
                 listing_line("2", "INCLUDE DEFS.ASM"), listing_line("3", "B EQU 5"),
                 listing_line("4", "; end of DEFS"), listing_line("5", "NOP"),
                 summary_with_warnings})},
    {"duplicate_numbers",
     crlf_lines({listing_line("5", "A DB 1"), listing_line("5", "B DB 1"),
                 listing_line("5", "C DB 1"), summary_with_warnings}),
     crlf_lines({listing_line("1", "A DB 1"), listing_line("2", "B DB 1"),
                 listing_line("3", "C DB 1"), summary_with_warnings})},
    {"fields_from_minus_half_to_half_kept",
     crlf_lines({listing_line("0.4", "A"), listing_line("-0.3", "B"), listing_line("0.5", "C"),
                 listing_line("-0.5", "D"), listing_line("0", "E"), listing_line("", "F"),
                 listing_line("-3", "G"), listing_line("-0.6", "H"), listing_line("0.6", "I"),
                 summary_with_warnings}),
     crlf_lines({listing_line("0.4", "A"), listing_line("-0.3", "B"), listing_line("0.5", "C"),
                 listing_line("-0.5", "D"), listing_line("0", "E"), listing_line("", "F"),
                 listing_line("1", "G"), listing_line("2", "H"), listing_line("3", "I"),
                 summary_with_warnings})},
    {"short_lines",
     crlf_lines({"", "123456789012345678", code + "9", code + "99", code + "999", code + "9999",
                 code + "  99X", summary_with_warnings}),
     crlf_lines({"", "123456789012345678", code + "   1", code + "   2", code + "   3",
                 code + "   4", code + "   5X", summary_with_warnings})},
    {"character_23_and_on_unchanged",
     crlf_lines({code + "  77\tSTART:\t  MOV AX,BX  ; go  ", summary_with_warnings}),
     crlf_lines({code + "   1\tSTART:\t  MOV AX,BX  ; go  ", summary_with_warnings})},
    {"numbered_summary_line_copied",
     crlf_lines({listing_line("7", "A DB 1"), listing_line("8", "END ; 0 Error(s) detected")}),
     crlf_lines({listing_line("1", "A DB 1"), listing_line("8", "END ; 0 Error(s) detected")})},
    {"lines_after_summary_copied",
     crlf_lines({listing_line("9", "A DB 1"), summary_with_warnings, listing_line("40", "X DB 1"),
                 listing_line("-1E9", "Y"), "", "abc", listing_line("3", "Z")}),
     crlf_lines({listing_line("1", "A DB 1"), summary_with_warnings, listing_line("40", "X DB 1"),
                 listing_line("-1E9", "Y"), "", "abc", listing_line("3", "Z")})},
    {"marker_at_position_1_or_2_is_an_ordinary_line",
     crlf_lines({"Error(s) detected   12 X", " Error(s) detected  13", summary_with_warnings}),
     crlf_lines({"Error(s) detected    1 X", " Error(s) detected   2", summary_with_warnings})},
    {"summary_line_without_line_end",
     crlf_lines({listing_line("4", "A DB 1")}) + summary_with_warnings,
     crlf_lines({listing_line("1", "A DB 1"), summary_with_warnings})},
    {"last_line_without_line_end", crlf_lines({summary_with_warnings}) + "trailer",
     crlf_lines({summary_with_warnings, "trailer"})},
    {"end_marker_after_summary",
     crlf_lines({listing_line("4", "A DB 1"), summary_with_warnings, "after"}) + "\x1A" +
         "junk\r\n",
     crlf_lines({listing_line("1", "A DB 1"), summary_with_warnings, "after"})},
    {"line_ends_as_read",
     listing_line("3", "X DB 1") + "\r" + listing_line("3", "M DB 'a\nb'") + "\r\r\n" +
         summary_with_warnings + "\r",
     crlf_lines({listing_line("1", "X DB 1"), listing_line("2", "M DB 'a\nb'"), "",
                 summary_with_warnings})},
};

INSTANTIATE_TEST_SUITE_P(Renumber, RenumberCopy, ::testing::ValuesIn(copy_cases),
                         testing::NameFromWhat{});

TEST_F(RenumberTest, TenThousandthLineGetsTheOverflowForm) {
  std::string listing;
  std::string expected;
  for (int number = 1; number <= 10001; ++number) {
    const std::string source = "L" + std::to_string(number) + " DB 1";
    // The old numbers cycle through 1 to 100 and are never 0, so all 10001 lines are renumbered;
    // number % 100 alone would leave every hundredth line as read.
    listing += listing_line(std::to_string(number % 100 + 1), source) + "\r\n";
    expected += std::string(code_columns) + new_field(number) + " " + source + "\r\n";
  }
  write_file(listing_name, listing + summary_with_warnings + "\r\n");
  renumber_listing();
  const std::string renumbered = read_file(listing_name);
  EXPECT_EQ(renumbered, expected + summary_with_warnings + "\r\n");
  // Both sides of the width change are spelled out without new_field: 9999 fills the four places,
  // while %10000 takes six and moves the rest of its line two to the right.
  EXPECT_NE(renumbered.find(std::string(code_columns) + "9999 L9999 DB 1\r\n"), std::string::npos);
  EXPECT_NE(renumbered.find(std::string(code_columns) + "%10000 L10000 DB 1\r\n"),
            std::string::npos);
}

TEST_F(RenumberTest, NumberPast32767IsOverflowAndLeavesTheListing) {
  const std::string listing = listing_of_ones(32768);
  write_file(listing_name, listing);
  EXPECT_EQ(renumber_failure(), failure::overflow);
  EXPECT_EQ(read_file(listing_name), listing);
  EXPECT_EQ(scratch_text(), renumbered_ones(32767));
}

// -1E9 fits the four-place field but not an Integer. The conversion fails before the second line
// is written, so the scratch ends after the first.
TEST_F(RenumberTest, FieldTooLargeToConvertIsOverflowAndLeavesTheListing) {
  const std::string listing = crlf_lines(
      {listing_line("1", "A DB 1"), listing_line("-1E9", "B DB 1"), summary_with_warnings});
  write_file(listing_name, listing);
  EXPECT_EQ(renumber_failure(), failure::overflow);
  EXPECT_EQ(read_file(listing_name), listing);
  EXPECT_EQ(scratch_text(), crlf_lines({listing_line("1", "A DB 1")}));
}

TEST_F(RenumberTest, FullDiskLeavesTheListingAndTheLinesWritten) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  constexpr long scratch_limit = 1000;
  const std::string listing = listing_of_ones(200);
  write_file(listing_name, listing);
  // renumber_failure is static, which is what lets it be passed here as a plain function.
  EXPECT_EQ(testing::run_with_file_size_limit(scratch_limit, renumber_failure), failure::disk_full);
  EXPECT_EQ(read_file(listing_name), listing);
  const std::string scratch = scratch_text();
  EXPECT_EQ(scratch.size(), static_cast<std::size_t>(scratch_limit));
  EXPECT_EQ(scratch, renumbered_ones(200).substr(0, scratch.size()));
}

// The listing lies in SRC, while the scratch is made in the directory above it. Access is refused
// at the replacement, after close_all, so the scratch already holds everything, summary line
// included.
TEST_F(RenumberTest, ReadOnlyListingIsAccessDeniedAndTheScratchIsComplete) {
  fs::create_directory(directory_ + "/SRC");
  listing_name = directory_ + "/SRC/PROG.LST";
  const std::string listing = listing_of_ones(3);
  write_file(listing_name, listing);
  testing::make_read_only(listing_name);
  EXPECT_EQ(renumber_failure(), failure::access_denied);
  EXPECT_EQ(read_file(listing_name), listing);
  EXPECT_EQ(scratch_text(), renumbered_ones(3) + summary_with_warnings + "\r\n");
}

// With TEMP.TXT taken, the scratch needs another name, and that file must be gone afterwards too:
// the directory ends with the same two entries.
TEST_F(RenumberTest, ExistingScratchFileIsLeftAlone) {
  write_file(directory_ + "/TEMP.TXT", "notes kept here\r\n");
  write_file(listing_name, listing_of_ones(3));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(3) + summary_with_warnings + "\r\n");
  EXPECT_EQ(read_file(directory_ + "/TEMP.TXT"), "notes kept here\r\n");
  EXPECT_EQ(names_in(directory_), (std::set<std::string>{"PROG.LST", "TEMP.TXT"}));
}

// Three kinds of entry stand in the way: a directory, a link whose target does not exist, and a
// file that differs in case. A check that follows links would take TEMP1.TXT for free. No name is
// fixed for the scratch, just that these entries survive and none is added.
TEST_F(RenumberTest, ScratchNamesTakenByOtherEntriesAreLeftAlone) {
  fs::create_directory(directory_ + "/TEMP.TXT");
  const bool has_links = testing::missing_facility(testing::Facility::symbolic_links).empty();
  if (has_links)
    fs::create_symlink("missing.txt", directory_ + "/TEMP1.TXT");
  else
    write_file(directory_ + "/TEMP1.TXT", "kept\r\n");
  write_file(directory_ + "/temp2.txt", "lower case\r\n");
  write_file(listing_name, listing_of_ones(3));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(3) + summary_with_warnings + "\r\n");
  EXPECT_TRUE(fs::is_empty(directory_ + "/TEMP.TXT"));
  if (has_links)
    EXPECT_EQ(fs::read_symlink(directory_ + "/TEMP1.TXT"), "missing.txt");
  else
    EXPECT_EQ(read_file(directory_ + "/TEMP1.TXT"), "kept\r\n");
  EXPECT_EQ(read_file(directory_ + "/temp2.txt"), "lower case\r\n");
  EXPECT_EQ(names_in(directory_),
            (std::set<std::string>{"PROG.LST", "TEMP.TXT", "TEMP1.TXT", "temp2.txt"}));
}

// Plainly opening TEMP.TXT for output would go through the link and overwrite target.txt; both the
// link and the text behind it have to survive.
TEST_F(RenumberTest, ScratchThatIsALinkLeavesItsTargetAlone) {
  MORVANE_SKIP_WITHOUT(testing::Facility::symbolic_links);
  write_file(directory_ + "/target.txt", "target of a link\r\n");
  fs::create_symlink("target.txt", directory_ + "/TEMP.TXT");
  write_file(listing_name, listing_of_ones(3));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(3) + summary_with_warnings + "\r\n");
  EXPECT_EQ(read_file(directory_ + "/target.txt"), "target of a link\r\n");
  EXPECT_EQ(fs::read_symlink(directory_ + "/TEMP.TXT"), "target.txt");
  EXPECT_EQ(names_in(directory_), (std::set<std::string>{"PROG.LST", "TEMP.TXT", "target.txt"}));
}

// listing_name still says PROG.LST from SetUp, while the file on disk is prog.lst. The new text
// must land in that entry; a PROG.LST beside it would fail the last check.
TEST_F(RenumberTest, ListingNamedInOtherCaseIsReplacedUnderItsOwnName) {
  write_file(directory_ + "/prog.lst", listing_of_ones(2));
  renumber_listing();
  EXPECT_EQ(read_file(directory_ + "/prog.lst"),
            renumbered_ones(2) + summary_with_warnings + "\r\n");
  EXPECT_EQ(names_in(directory_), std::set<std::string>{"prog.lst"});
}

// The second WorkDir puts the scratch on the other file system while the listing stays in
// directory_. A rename cannot cross between the two, so the text must be carried over, with
// nothing left behind in either directory.
TEST_F(RenumberTest, ListingOnAnotherFileSystemThanTheScratch) {
  const std::string other_root = testing::other_file_system_root();
  if (other_root.empty())
    GTEST_SKIP() << "no second file system on this machine";
  std::optional<testing::WorkDir> other;
  other.emplace(other_root);
  write_file(listing_name, listing_of_ones(2));
  const bool has_mode_bits = testing::missing_facility(testing::Facility::mode_bits).empty();
  // 0640 differs from the usual mode of a new file, so a replacement that lost the listing's
  // permissions would show below.
  if (has_mode_bits)
    fs::permissions(listing_name, fs::perms(0640));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(2) + summary_with_warnings + "\r\n");
  EXPECT_EQ(names_in(directory_), std::set<std::string>{"PROG.LST"});
  EXPECT_TRUE(names_in(other->path()).empty());
  if (has_mode_bits) {
    EXPECT_EQ(fs::status(listing_name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

} // namespace
} // namespace morvane
