#include "listing/scanner.h"

#include "driver/run_state.h"
#include "files/line_files.h"
#include "listing/mnemonics.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"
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

// Lines scanned as the scanner scans them, from literals; the mnemonic table is filled.
class ScanTest : public ::testing::Test {
protected:
  void SetUp() override { load_mnemonics(); }

  ScannerValues values_;
};

// A table of lines scanned from literals, as `ScanTest` scans them.
template <typename Case>
class ScanTable : public ScanTest, public ::testing::WithParamInterface<Case> {};

// The scanner on a listing file in a fresh directory.
class ListingReadTest : public ::testing::Test {
protected:
  void SetUp() override {
    load_mnemonics();
    reset_run_state();
  }

  void TearDown() override { close_all_quietly(); }

  void open_listing(const std::vector<std::string> &lines) {
    const std::string path = directory_ / "PROG.LST";
    testing::write_file(path, crlf_lines(lines));
    open_input(path, listing_file);
  }

  testing::TempDir directory_;
};

TEST(NumberFieldTest, IsCharacters19To22) {
  EXPECT_EQ(number_field(""), "");
  EXPECT_EQ(number_field(std::string(18, '9')), "");
  EXPECT_EQ(number_field(std::string(18, 'x') + "12"), "12");
  EXPECT_EQ(number_field(std::string(18, 'x') + "1234567"), "1234");
}

// Fields of blanks and digits alone are read as digits; every other field as text_value reads it,
// with the same result where the two meet.
struct LineNumberCase {
  const char *what;
  std::string field;
  bool numbered;
  Integer value;
};

const LineNumberCase line_number_cases[] = {
    {"four digits", "9999", true, 9999},
    {"one digit behind blanks", "   1", true, 1},
    {"zeros", "0000", false, 0},
    {"blanks", "    ", false, 0},
    {"short field", "7", true, 7},
    {"trailing blank", "12 ", true, 12},
    {"blank between digits", " 1 2", true, 1},
    {"tab in front", "\t  5", true, 5},
    {"point five to even", "0.5", true, 0},
    {"plus sign", "  +8", true, 8},
};

class ReadLineNumberTest : public ::testing::TestWithParam<LineNumberCase> {};

TEST_P(ReadLineNumberTest, PlainFieldsAndOthersAgree) {
  const LineNumber number = read_line_number(listing_line(GetParam().field, "X DB 1"));
  EXPECT_EQ(number.is_numbered, GetParam().numbered);
  EXPECT_EQ(number.value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Fields, ReadLineNumberTest, ::testing::ValuesIn(line_number_cases),
                         testing::NameFromWhat{});

TEST(ReadLineNumberEdgeTest, AnEmptyLineIsUnnumberedAndATooLargeFieldIsFailure6) {
  EXPECT_FALSE(read_line_number("").is_numbered);
  EXPECT_EQ(failure_raised_by([] { read_line_number(listing_line("9E99", "")); }), 6);
}

// The renumbering's own rule: over 18 characters, and a field that rounds to anything but 0.
struct RenumberedCase {
  const char *what;
  std::string line;
  bool renumbered;
};

const RenumberedCase renumbered_cases[] = {
    {"plain number", listing_line("12", "X DB 1"), true},
    {"zero", listing_line("0", "X DB 1"), false},
    {"point four rounds to zero", listing_line("0.4", "X DB 1"), false},
    {"minus a half rounds to zero", listing_line("-0.5", "X DB 1"), false},
    {"below minus a half is renumbered", listing_line("-0.6", "X DB 1"), true},
    {"negative number is renumbered", listing_line("-3", "X DB 1"), true},
    {"no digits", listing_line("", "X DB 1"), false},
    {"four digits", listing_line("9999", "X DB 1"), true},
    {"zeros", listing_line("0000", "X DB 1"), false},
    {"digits behind blanks", listing_line("   7", "X DB 1"), true},
    {"digits and a trailing blank", listing_line("12 ", "X DB 1"), true},
    {"field of 19 characters", std::string(code_columns) + "3", true},
    {"eighteen characters", "123456789012345678", false},
};

class RenumberedLineTest : public ::testing::TestWithParam<RenumberedCase> {};

TEST_P(RenumberedLineTest, TakesLinesOver18CharactersWithAFieldOtherThanZero) {
  EXPECT_EQ(is_renumbered_line(GetParam().line), GetParam().renumbered);
}

INSTANTIATE_TEST_SUITE_P(Lines, RenumberedLineTest, ::testing::ValuesIn(renumbered_cases),
                         testing::NameFromWhat{});

TEST(RenumberedLineEdgeTest, ATooLargeFieldIsFailure6) {
  EXPECT_EQ(failure_raised_by([] { is_renumbered_line(listing_line("-9E99", "X DB 1")); }), 6);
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

struct SplitCase {
  const char *what;
  std::string source;
  std::string first_word;
  std::string rest_text;
  bool is_label;
};

const SplitCase split_cases[] = {
    {"label then instruction", "NEXT MOV AX,BX", "NEXT", "MOV AX,BX ", true},
    {"leading blanks trimmed", "  COUNT DW 0", "COUNT", "DW 0 ", true},
    {"label alone", "LOOP1", "LOOP1", "", true},
    {"inner blanks kept", "X  DB 5", "X", " DB 5 ", true},
    {"comment", "; comment", "", "", false},
    {"comment after blanks", "   ;MOV", "", "", false},
    {"trailing blank kept", "X DB 5 ", "X", "DB 5  ", true},
    {"table word", "MOV AX,BX", "MOV", "AX,BX ", false},
    {"table word case differs", "mov ax,bx", "mov", "ax,bx ", true},
    {"leading tab in word", "\tMOV AX,BX", "\tMOV", "AX,BX ", true},
    {"tab does not split", "START\tMOV AX,BX", "START\tMOV", "AX,BX ", true},
    {"suffixed table word", "MOVSB", "MOVSB", "", false},
    {"directive word", "DB 1", "DB", "1 ", false},
    {"longer than table word", "DBX DB 1", "DBX", "DB 1 ", true},
    {"table word with digit", "MOVSB1", "MOVSB1", "", true},
    {"eight characters", "FYL2XP1X", "FYL2XP1X", "", true},
    {"assembler directive not in table", "PROC NEAR", "PROC", "NEAR ", true},
    {"no source text", "", "", "", false},
    {"blanks only", "     ", "", "", false},
};

using SplitTable = ScanTable<SplitCase>;

TEST_P(SplitTable, SplitsTheSourceAtItsFirstBlank) {
  const SplitCase &c = GetParam();
  scan_listing_line(listing_line("7", c.source), values_);
  EXPECT_EQ(values_.first_word, c.first_word);
  EXPECT_EQ(values_.rest_text, c.rest_text);
  EXPECT_EQ(values_.is_label, c.is_label);
  EXPECT_EQ(values_.label_count, c.is_label ? 1 : 0);
  EXPECT_EQ(values_.line_number, 7);
  EXPECT_EQ(values_.highest_line_number, 7);
  EXPECT_EQ(values_.out_of_order_count, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, SplitTable, ::testing::ValuesIn(split_cases),
                         testing::NameFromWhat{});

struct FieldCase {
  const char *what;
  std::string line;
  bool numbered;
  Integer line_number; // when numbered
};

const std::string field_only = std::string(code_columns);

const FieldCase field_cases[] = {
    {"plain", listing_line("12", "X DB 1"), true, 12},
    {"leading zeros", listing_line("0012", "X DB 1"), true, 12},
    {"half rounds to even", listing_line("2.5", "X DB 1"), true, 2},
    {"one and a half", listing_line("1.5", "X DB 1"), true, 2},
    {"prefixed hex", listing_line("&H10", "X DB 1"), true, 16},
    {"point four gives zero", listing_line("0.4", "X DB 1"), true, 0},
    {"field of 19 characters", field_only + "3", true, 3},
    {"field of 20 characters", field_only + "34", true, 34},
    {"zero", listing_line("0", "X DB 1"), false, 0},
    {"negative", listing_line("-3", "X DB 1"), false, 0},
    {"negative zero", listing_line("-0", "X DB 1"), false, 0},
    {"no digits", listing_line("", "X DB 1"), false, 0},
    {"sign then blank", listing_line("-  1", "X DB 1"), false, 0},
    {"percent form", field_only + "%100 X DB 1", false, 0},
    {"eighteen characters", "123456789012345678", false, 0},
    {"empty line", "", false, 0},
    {"code columns hold digits", "999999999999999999    X DB 1", false, 0},
    {"code columns do not change the number", "-1.5E3 &H1F 999999   4 X DB 1", true, 4},
};

using FieldTable = ScanTable<FieldCase>;

// An unnumbered line leaves all but `is_label`, `summary_position` and `rest_text` alone.
TEST_P(FieldTable, NumberFieldDecidesWhetherTheLineIsNumbered) {
  values_ = ScannerValues{};
  values_.line_number = 77;
  values_.highest_line_number = 50;
  values_.out_of_order_count = 4;
  values_.label_count = 9;
  values_.is_label = true;
  values_.first_word = "OLD";
  values_.rest_text = "OLD REST ";
  scan_listing_line(GetParam().line, values_);
  if (!GetParam().numbered) {
    EXPECT_FALSE(values_.is_label);
    EXPECT_EQ(values_.line_number, 77);
    EXPECT_EQ(values_.highest_line_number, 50);
    EXPECT_EQ(values_.out_of_order_count, 4);
    EXPECT_EQ(values_.label_count, 9);
    EXPECT_EQ(values_.first_word, "OLD");
    EXPECT_EQ(values_.rest_text, "");
    return;
  }
  EXPECT_EQ(values_.line_number, GetParam().line_number);
  // 50 is the highest so far: every number here is below it, so each counts as out of order.
  EXPECT_EQ(values_.out_of_order_count, 5);
  EXPECT_EQ(values_.highest_line_number, 50);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldTable, ::testing::ValuesIn(field_cases),
                         testing::NameFromWhat{});

TEST_F(ScanTest, UnnumberedLineClearsIsLabel) {
  scan_listing_line(listing_line("1", "START: MOV AX,BX"), values_);
  EXPECT_TRUE(values_.is_label);
  scan_listing_line("; a page heading", values_);
  EXPECT_FALSE(values_.is_label);
  EXPECT_EQ(values_.line_number, 1);
  EXPECT_EQ(values_.label_count, 1);
}

struct OrderCase {
  const char *what;
  std::vector<std::string> lines;
  Integer highest_line_number;
  Integer out_of_order_count;
  Integer label_count;
};

const OrderCase order_cases[] = {
    {"strictly rising",
     {listing_line("1", "A DB 1"), listing_line("2", "MOV AX,BX"), "", listing_line("5", "B:")},
     5,
     0,
     2},
    {"duplicate number", {listing_line("3", "A DB 1"), listing_line("3", "MOV AX,BX")}, 3, 1, 1},
    {"restart after include",
     {listing_line("1", "A DB 1"), listing_line("2", "INCLUDE X.ASM"), listing_line("1", ";"),
      listing_line("2", "B DB 2"), listing_line("3", "NOP")},
     3,
     2,
     2},
    {"comment line takes part",
     {listing_line("4", "; comment"), listing_line("4", "A DB 1")},
     4,
     1,
     1},
    {"short line takes part",
     {std::string(code_columns) + "   6", listing_line("6", "A DB 1")},
     6,
     1,
     1},
    {"point four is out of order at start", {listing_line("0.4", "A DB 1")}, 0, 1, 1},
    {"unnumbered lines take no part",
     {listing_line("8", "A DB 1"), listing_line("0", "B DB 1"), listing_line("-9", "C DB 1"),
      listing_line("9", "D DB 1")},
     9,
     0,
     2},
    {"label on two lines counts twice",
     {listing_line("1", "A DB 1"), listing_line("2", "A DB 2")},
     2,
     0,
     2},
};

using OrderTable = ScanTable<OrderCase>;

TEST_P(OrderTable, CountsNumbersThatDoNotRise) {
  const OrderCase &c = GetParam();
  for (const std::string &line : c.lines)
    scan_listing_line(line, values_);
  EXPECT_EQ(values_.highest_line_number, c.highest_line_number);
  EXPECT_EQ(values_.out_of_order_count, c.out_of_order_count);
  EXPECT_EQ(values_.label_count, c.label_count);
}

INSTANTIATE_TEST_SUITE_P(Orders, OrderTable, ::testing::ValuesIn(order_cases),
                         testing::NameFromWhat{});

TEST_F(ScanTest, SetsSummaryPositionOnEveryLine) {
  scan_listing_line("0 Error(s) detected", values_);
  EXPECT_EQ(values_.summary_position, 3);
  scan_listing_line(listing_line("3", "Error(s) detected"), values_);
  EXPECT_EQ(values_.summary_position, 24);
  EXPECT_EQ(values_.first_word, "Error(s)");
  EXPECT_TRUE(values_.is_label);
  scan_listing_line("plain", values_);
  EXPECT_EQ(values_.summary_position, 0);
  // Lines of 17 and 18 characters have no number field, but room for the marker.
  scan_listing_line("Error(s) detected", values_);
  EXPECT_EQ(values_.summary_position, 1);
  scan_listing_line(" Error(s) detected", values_);
  EXPECT_EQ(values_.summary_position, 2);
  EXPECT_FALSE(values_.is_label);
}

struct OverflowCase {
  const char *what;
  std::string line;
  Integer ScannerValues::*counter;
};

const OverflowCase overflow_cases[] = {
    {"label count", listing_line("1", "A DB 1"), &ScannerValues::label_count},
    {"out of order count", listing_line("1", "MOV AX,BX"), &ScannerValues::out_of_order_count},
};

using OverflowTable = ScanTable<OverflowCase>;

TEST_P(OverflowTable, CountOverflowIsFailure6) {
  values_.highest_line_number = 1;
  values_.*GetParam().counter = 32767;
  EXPECT_EQ(failure_raised_by([&] { scan_listing_line(GetParam().line, values_); }), 6);
}

INSTANTIATE_TEST_SUITE_P(Counters, OverflowTable, ::testing::ValuesIn(overflow_cases),
                         testing::NameFromWhat{});

// Texts kept for label lines alone, or for none: the rest of the scan is the same.
TEST_F(ScanTest, KeptTextsDecideWhichLinesTextsAreMade) {
  scan_listing_line(listing_line("1", "A DB 1"), values_, KeptTexts::label_lines);
  EXPECT_EQ(values_.first_word, "A");
  EXPECT_EQ(values_.rest_text, "DB 1 ");
  scan_listing_line(listing_line("2", "MOV AX,BX"), values_, KeptTexts::label_lines);
  EXPECT_FALSE(values_.is_label);
  EXPECT_EQ(values_.first_word, "A");
  scan_listing_line(listing_line("2", "B DW 0"), values_, KeptTexts::none);
  EXPECT_TRUE(values_.is_label);
  EXPECT_EQ(values_.first_word, "A");
  EXPECT_EQ(values_.rest_text, "DB 1 ");
  EXPECT_EQ(values_.label_count, 2);
  EXPECT_EQ(values_.out_of_order_count, 1);
}

TEST_F(ScanTest, NumberTooLargeForAnIntegerIsFailure6) {
  EXPECT_EQ(failure_raised_by([&] { scan_listing_line(listing_line("1E9", "A DB 1"), values_); }),
            6);
}

// What only a file shows: each call reads the next line of file 1, and reading past the end is
// failure 62 with no label left standing.
TEST_F(ListingReadTest, ReadsTheNextLineOfTheListing) {
  open_listing({listing_line("1", "START: MOV AX,BX"), listing_line("2", "NOP")});
  const CheckedInput listing = checked_input(listing_file);
  read_listing_line(listing);
  EXPECT_TRUE(scanner.is_label);
  EXPECT_EQ(scanner.first_word, "START:");
  read_listing_line(listing);
  EXPECT_FALSE(scanner.is_label);
  EXPECT_EQ(scanner.first_word, "START:"); // a line that is no label's keeps no text
  EXPECT_EQ(scanner.line_number, 2);
  scanner.is_label = true;
  EXPECT_EQ(failure_raised_by([listing] { read_listing_line(listing); }), failure::read_past_end);
  EXPECT_FALSE(scanner.is_label);
}

} // namespace
} // namespace morvane
