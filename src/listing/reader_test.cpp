#include "listing/reader.h"

#include "files/line_files.h"
#include "listing/mnemonics.h"
#include "support/e2e.h"
#include "support/failures.h"
#include "support/listing_lines.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::code_columns;
using testing::crlf_lines;
using testing::failure_raised_by;
using testing::listing_line;

// Lines scanned as the reader scans them, from literals; the mnemonic table is filled.
class ScanTest : public ::testing::Test {
protected:
  // With an empty table `is_mnemonic` finds nothing, and words such as MOV would count as labels.
  void SetUp() override { load_mnemonics(); }

  // Scans the lines in order into the same values, so the counters and the highest number carry
  // over from one line to the next.
  void scan_lines(const std::vector<std::string> &lines) {
    for (const std::string &line : lines)
      scan_listing_line(line, values_);
  }

  ScannerValues values_;
};

// The reader on a listing file in a fresh directory.
class ReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    load_mnemonics();
    // `scanner` is global and may still hold what another test left in it.
    scanner = ScannerValues{};
  }

  // The test reads past the end and never closes the listing itself, so file 1 has to be released
  // here.
  void TearDown() override { close_all_quietly(); }

  void open_listing(const std::vector<std::string> &lines) {
    const std::string path = directory_ / "PROG.LST";
    testing::write_file(path, crlf_lines(lines));
    // Opened as the file number that `read_listing_line` reads from; `listing_name` plays no part
    // in it.
    open_input(path, listing_file);
  }

  testing::TempDir directory_;
};

TEST(NumberFieldTest, IsCharacters19To22) {
  EXPECT_EQ(number_field(""), "");
  // Eighteen characters end just before the field, so it is empty; the next case shows that a line
  // may also end inside it.
  EXPECT_EQ(number_field(std::string(18, '9')), "");
  EXPECT_EQ(number_field(std::string(18, 'x') + "12"), "12");
  EXPECT_EQ(number_field(std::string(18, 'x') + "1234567"), "1234");
}

// Fields of blanks and digits alone are read as digits; every other field as text_value reads it,
// with the same result where the two meet.
TEST(ReadLineNumberTest, PlainFieldsAndOthersAgree) {
  struct Case {
    const char *name;
    std::string field;
    bool numbered;
    Integer value;
  };
  // "12 " and " 1 2" leave the digit path at the blank behind a digit and get their value from
  // `text_value`, which reads 12 and 1. "0.5" is above 0, so the line is numbered, yet its number
  // is 0 because the half rounds to the even neighbour.
  const Case cases[] = {
      {"four_digits", "9999", true, 9999},
      {"one_digit_behind_blanks", "   1", true, 1},
      {"zeros", "0000", false, 0},
      {"blanks", "    ", false, 0},
      {"short_field", "7", true, 7},
      {"trailing_blank", "12 ", true, 12},
      {"blank_between_digits", " 1 2", true, 1},
      {"tab_in_front", "\t  5", true, 5},
      {"point_five_to_even", "0.5", true, 0},
      {"plus_sign", "  +8", true, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const LineNumber number = read_line_number(listing_line(c.field, "X DB 1"));
    EXPECT_EQ(number.is_numbered, c.numbered);
    EXPECT_EQ(number.value, c.value);
  }
  EXPECT_FALSE(read_line_number("").is_numbered);
  // The value is above 0 but does not fit an Integer, so rounding raises failure 6 and the line is
  // not taken as unnumbered.
  EXPECT_EQ(failure_raised_by([] { read_line_number(listing_line("9E99", "")); }), 6);
}

TEST(FindSummaryTest, GivesTheMarkersPosition) {
  EXPECT_EQ(find_summary("Error(s) detected"), 1);
  EXPECT_EQ(find_summary(" Error(s) detected"), 2);
  EXPECT_EQ(find_summary("0 Error(s) detected"), 3);
  EXPECT_EQ(find_summary("0 error(s) detected"), 0);
  EXPECT_EQ(find_summary(""), 0);
  EXPECT_EQ(find_summary("(s) detected"), 0);
  EXPECT_EQ(find_summary("(Error(s) detected"), 2);
  EXPECT_EQ(find_summary("x(y) Error(s) detected"), 6);
  EXPECT_EQ(find_summary("Error(s) detectedError(s) detected"), 1);
  EXPECT_EQ(find_summary("Error(s) detecte"), 0);
  EXPECT_EQ(find_summary("  (Error(s) detected"), 4);
  EXPECT_EQ(find_summary("Error(s) detected(s) detected"), 1);
  EXPECT_EQ(find_summary("Error(s) detecte"), 0);
  EXPECT_EQ(find_summary("Error((s) detected Error(s) detected"), 20);
}

// What a source text should become: the word before its first blank, the rest behind it, and
// whether that word makes the line a label.
struct SplitCase {
  const char *name;
  std::string source;
  std::string first_word;
  std::string rest_text;
  bool is_label;
};

// The rest ends in one appended blank when the source has a blank in it: "X DB 5 " gives "DB 5  "
// with two, and "LOOP1" gives no rest at all. Only a blank splits or is trimmed, so a tab stays in
// the word and keeps "\tMOV" from matching the table. The match is also case-sensitive, which
// makes "mov" a label.
TEST_F(ScanTest, SplitsTheSourceAtItsFirstBlank) {
  const SplitCase cases[] = {
      {"label_then_instruction", "NEXT MOV AX,BX", "NEXT", "MOV AX,BX ", true},
      {"leading_blanks_trimmed", "  COUNT DW 0", "COUNT", "DW 0 ", true},
      {"label_alone", "LOOP1", "LOOP1", "", true},
      {"inner_blanks_kept", "X  DB 5", "X", " DB 5 ", true},
      {"comment", "; comment", "", "", false},
      {"comment_after_blanks", "   ;MOV", "", "", false},
      {"trailing_blank_kept", "X DB 5 ", "X", "DB 5  ", true},
      {"table_word", "MOV AX,BX", "MOV", "AX,BX ", false},
      {"table_word_case_differs", "mov ax,bx", "mov", "ax,bx ", true},
      {"leading_tab_in_word", "\tMOV AX,BX", "\tMOV", "AX,BX ", true},
      {"tab_does_not_split", "START\tMOV AX,BX", "START\tMOV", "AX,BX ", true},
      {"suffixed_table_word", "MOVSB", "MOVSB", "", false},
      {"directive_word", "DB 1", "DB", "1 ", false},
      {"longer_than_table_word", "DBX DB 1", "DBX", "DB 1 ", true},
      {"table_word_with_digit", "MOVSB1", "MOVSB1", "", true},
      {"eight_characters", "FYL2XP1X", "FYL2XP1X", "", true},
      {"assembler_directive_not_in_table", "PROC NEAR", "PROC", "NEAR ", true},
      {"no_source_text", "", "", "", false},
      {"blanks_only", "     ", "", "", false},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the label count and the out-of-order count would carry over from the case
    // before.
    values_ = ScannerValues{};
    scan_listing_line(listing_line("7", c.source), values_);
    EXPECT_EQ(values_.first_word, c.first_word);
    EXPECT_EQ(values_.rest_text, c.rest_text);
    EXPECT_EQ(values_.is_label, c.is_label);
    EXPECT_EQ(values_.label_count, c.is_label ? 1 : 0);
    EXPECT_EQ(values_.line_number, 7);
    // 7 is above the starting highest of 0, so it becomes the new highest and nothing counts as
    // out of order.
    EXPECT_EQ(values_.highest_line_number, 7);
    EXPECT_EQ(values_.out_of_order_count, 0);
  }
}

// One whole line, and whether its number field makes it a numbered line.
struct FieldCase {
  const char *name;
  std::string line;
  bool numbered;
  Integer line_number; // when numbered
};

// An unnumbered line leaves all but `is_label`, `summary_position` and `rest_text` alone.
TEST_F(ScanTest, NumberFieldDecidesWhetherTheLineIsNumbered) {
  // Fills the columns ahead of the number field, so whatever is appended starts at character 19.
  const std::string field_only = std::string(code_columns);
  // Numbered means a value above 0 before rounding: "0.4" is numbered with the number 0, while "0"
  // and "-3" are not numbered. Halves go to the even number, so 2.5 and 1.5 both give 2. The last
  // two cases put digits in the columns ahead of the field, where they must have no effect.
  const FieldCase cases[] = {
      {"plain", listing_line("12", "X DB 1"), true, 12},
      {"leading_zeros", listing_line("0012", "X DB 1"), true, 12},
      {"half_rounds_to_even", listing_line("2.5", "X DB 1"), true, 2},
      {"one_and_a_half", listing_line("1.5", "X DB 1"), true, 2},
      {"prefixed_hex", listing_line("&H10", "X DB 1"), true, 16},
      {"point_four_gives_zero", listing_line("0.4", "X DB 1"), true, 0},
      {"field_of_19_characters", field_only + "3", true, 3},
      {"field_of_20_characters", field_only + "34", true, 34},
      {"zero", listing_line("0", "X DB 1"), false, 0},
      {"negative", listing_line("-3", "X DB 1"), false, 0},
      {"negative_zero", listing_line("-0", "X DB 1"), false, 0},
      {"no_digits", listing_line("", "X DB 1"), false, 0},
      {"sign_then_blank", listing_line("-  1", "X DB 1"), false, 0},
      {"percent_form", field_only + "%100 X DB 1", false, 0},
      {"eighteen_characters", "123456789012345678", false, 0},
      {"empty_line", "", false, 0},
      {"code_columns_hold_digits", "999999999999999999    X DB 1", false, 0},
      {"code_columns_do_not_change_the_number", "-1.5E3 &H1F 999999   4 X DB 1", true, 4},
  };
  for (const FieldCase &c : cases) {
    SCOPED_TRACE(c.name);
    values_ = ScannerValues{};
    // Starting values that differ from the defaults, so that a field left alone can be told from
    // one that was reset.
    values_.line_number = 77;
    values_.highest_line_number = 50;
    values_.out_of_order_count = 4;
    values_.label_count = 9;
    values_.is_label = true;
    values_.first_word = "OLD";
    values_.rest_text = "OLD REST ";
    scan_listing_line(c.line, values_);
    // For an unnumbered line the scan returns before the word split, so `first_word` still holds
    // the earlier line's word. Code that uses it must look at `is_label` first.
    if (!c.numbered) {
      EXPECT_FALSE(values_.is_label);
      EXPECT_EQ(values_.line_number, 77);
      EXPECT_EQ(values_.highest_line_number, 50);
      EXPECT_EQ(values_.out_of_order_count, 4);
      EXPECT_EQ(values_.label_count, 9);
      EXPECT_EQ(values_.first_word, "OLD");
      EXPECT_EQ(values_.rest_text, "");
      continue;
    }
    EXPECT_EQ(values_.line_number, c.line_number);
    // 50 is the highest so far: every number here is below it, so each counts as out of order.
    EXPECT_EQ(values_.out_of_order_count, 5);
    EXPECT_EQ(values_.highest_line_number, 50);
  }
}

// The heading is only 16 characters long, so its number field is empty. The label mark goes, but
// the line number and the count of the line before stay.
TEST_F(ScanTest, UnnumberedLineClearsIsLabel) {
  scan_listing_line(listing_line("1", "START: MOV AX,BX"), values_);
  EXPECT_TRUE(values_.is_label);
  scan_listing_line("; a page heading", values_);
  EXPECT_FALSE(values_.is_label);
  EXPECT_EQ(values_.line_number, 1);
  EXPECT_EQ(values_.label_count, 1);
}

// A run of lines and the counters that should stand after the last of them.
struct OrderCase {
  const char *name;
  std::vector<std::string> lines;
  Integer highest_line_number;
  Integer out_of_order_count;
  Integer label_count;
};

TEST_F(ScanTest, CountsNumbersThatDoNotRise) {
  const OrderCase cases[] = {
      {"strictly_rising",
       {listing_line("1", "A DB 1"), listing_line("2", "MOV AX,BX"), "", listing_line("5", "B:")},
       5,
       0,
       2},
      {"duplicate_number", {listing_line("3", "A DB 1"), listing_line("3", "MOV AX,BX")}, 3, 1, 1},
      {"restart_after_include",
       {listing_line("1", "A DB 1"), listing_line("2", "INCLUDE X.ASM"), listing_line("1", ";"),
        listing_line("2", "B DB 2"), listing_line("3", "NOP")},
       3,
       2,
       2},
      {"comment_line_takes_part",
       {listing_line("4", "; comment"), listing_line("4", "A DB 1")},
       4,
       1,
       1},
      {"short_line_takes_part",
       {std::string(code_columns) + "   6", listing_line("6", "A DB 1")},
       6,
       1,
       1},
      {"point_four_is_out_of_order_at_start", {listing_line("0.4", "A DB 1")}, 0, 1, 1},
      {"unnumbered_lines_take_no_part",
       {listing_line("8", "A DB 1"), listing_line("0", "B DB 1"), listing_line("-9", "C DB 1"),
        listing_line("9", "D DB 1")},
       9,
       0,
       2},
      {"label_on_two_lines_counts_twice",
       {listing_line("1", "A DB 1"), listing_line("2", "A DB 2")},
       2,
       0,
       2},
  };
  for (const OrderCase &c : cases) {
    SCOPED_TRACE(c.name);
    values_ = ScannerValues{};
    scan_lines(c.lines);
    EXPECT_EQ(values_.highest_line_number, c.highest_line_number);
    EXPECT_EQ(values_.out_of_order_count, c.out_of_order_count);
    EXPECT_EQ(values_.label_count, c.label_count);
  }
}

TEST_F(ScanTest, SetsSummaryPositionOnEveryLine) {
  scan_listing_line("0 Error(s) detected", values_);
  EXPECT_EQ(values_.summary_position, 3);
  scan_listing_line(listing_line("3", "Error(s) detected"), values_);
  // `listing_line` puts the source at character 24, and the marker is found there. The same line
  // is also scanned as a label, with the word cut at the marker's own blank.
  EXPECT_EQ(values_.summary_position, 24);
  EXPECT_EQ(values_.first_word, "Error(s)");
  EXPECT_TRUE(values_.is_label);
  scan_listing_line("plain", values_);
  // The position is set anew for each line, so a marker found earlier does not linger.
  EXPECT_EQ(values_.summary_position, 0);
}

TEST_F(ScanTest, CountOverflowIsFailureSix) {
  struct Case {
    const char *name;
    std::string line;
    // Picks the counter that the case brings to its limit.
    Integer ScannerValues::*counter;
  };
  const Case cases[] = {
      {"label_count", listing_line("1", "A DB 1"), &ScannerValues::label_count},
      {"out_of_order_count", listing_line("1", "MOV AX,BX"), &ScannerValues::out_of_order_count},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    values_ = ScannerValues{};
    // Makes the line's number 1 equal to the highest, so both cases pass through the out-of-order
    // count. That count is raised before the label decision, which is why the MOV line can
    // overflow it.
    values_.highest_line_number = 1;
    // 32767 is the largest Integer, so counting one more must fail instead of wrapping.
    values_.*c.counter = 32767;
    EXPECT_EQ(failure_raised_by([&] { scan_listing_line(c.line, values_); }), 6);
  }
}

// The failure comes while the number is read, before any counter changes.
TEST_F(ScanTest, NumberTooLargeForAnIntegerIsFailureSix) {
  EXPECT_EQ(failure_raised_by([&] { scan_listing_line(listing_line("1E9", "A DB 1"), values_); }),
            6);
}

// What only a file shows: each call reads the next line of file 1, and reading past the end is
// failure 62 with no label left standing.
TEST_F(ReaderTest, ReadsTheNextLineOfTheListing) {
  open_listing({listing_line("1", "START: MOV AX,BX"), listing_line("2", "NOP")});
  read_listing_line();
  EXPECT_TRUE(scanner.is_label);
  // The colon stays in the word, since only a blank ends it.
  EXPECT_EQ(scanner.first_word, "START:");
  read_listing_line();
  EXPECT_FALSE(scanner.is_label);
  EXPECT_EQ(scanner.first_word, "NOP");
  EXPECT_EQ(scanner.line_number, 2);
  // Set by hand because the NOP line left it false; the check after the failure then proves that
  // `read_listing_line` clears the mark before it tries to read.
  scanner.is_label = true;
  EXPECT_EQ(failure_raised_by(read_listing_line), failure::read_past_end);
  EXPECT_FALSE(scanner.is_label);
}

} // namespace
} // namespace morvane
