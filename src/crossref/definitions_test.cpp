#include "crossref/definitions.h"

#include "crossref/label_table.h"
#include "driver/run_state.h"
#include "files/line_files.h"
#include "listing/counting.h"
#include "listing/listing_map.h"
#include "listing/mnemonics.h"
#include "listing/scanner.h"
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

using testing::crlf_lines;
using testing::failure_raised_by;
using testing::listing_line;
using testing::summary_line;

struct KindCase {
  const char *what;
  std::string rest_text; // as the scanner leaves it: after the first blank, blank-ended
  // Views one of the kind constants, whose trailing blank counts in the comparison, or is empty.
  std::string_view kind;
};

const KindCase kind_cases[] = {
    {"DB is data", "DB 5 ", data_kind},
    {"DW is data", "DW 0 ", data_kind},
    {"small letters are capitalised", "dw 0 ", data_kind},
    {"mixed case equate", "eQu 3 ", equate_kind},
    {"PROC is a procedure", "PROC NEAR ", procedure_kind},
    {"small proc is a procedure", "proc far ", procedure_kind},
    {"EQU is an equate", "EQU 5 ", equate_kind},
    {"an instruction is code", "MOV AX,BX ", code_kind},
    {"ADDB holds DB", "ADDB AL,1 ", data_kind},
    {"ANDB holds DB", "ANDB AL,1 ", data_kind},
    {"ADDW holds DW", "ADDW AX,1 ", data_kind},
    {"ANDW holds DW", "ANDW AX,1 ", data_kind},
    {"data wins over procedure", "DBPROC ", data_kind},
    {"procedure wins over equate", "EQUPROC ", procedure_kind},
    {"ENDP is code", "ENDP ", code_kind},
    {"a lone semicolon is code", "; comment ", code_kind},
    {"a semicolon against PROC is a procedure", ";PROC ", procedure_kind},
    {"nothing after the label is empty", "", {}},
    {"blanks only are empty", "   ", {}},
    {"leading blanks are skipped", " DB 5 ", data_kind},
    {"only the second word counts", "MOV DB ", code_kind},
    {"a blank splits the marker", "D B ", code_kind},
    {"a tab does not split words", "MOV\tDB ", data_kind},
    {"a leading tab belongs to the word", "\tEQU 1 ", equate_kind},
    {"accented letters do not match capitals", "\x84QU ", code_kind},
};

class ClassifyLabelTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ClassifyLabelTest, GivesTheKindOfTheSecondWord) {
  EXPECT_EQ(classify_label(GetParam().rest_text), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClassifyLabelTest, ::testing::ValuesIn(kind_cases),
                         testing::NameFromWhat{});

// A listing in a fresh directory; the mnemonic table filled and the run state reset.
class DefinitionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    load_mnemonics();
    reset_run_state();
    listing_name = directory_ / "PROG.LST";
  }

  // A failure leaves collect_definitions before its own close_all, so the listing can still be
  // open here. This runs before directory_ is destroyed.
  void TearDown() override { close_all_quietly(); }

  void write_listing(const std::vector<std::string> &lines, const std::string &after = "") {
    testing::write_file(listing_name, crlf_lines(lines) + summary_line() + after);
  }

  // create_label_table takes its size from scanner.label_count, so the count goes there first. The
  // pass later zeroes that count, while label_table.capacity keeps the size.
  void create_table(Integer label_count) {
    scanner.label_count = label_count;
    create_label_table();
  }

  testing::TempDir directory_;
};

TEST_F(DefinitionsTest, StoresNameKindAndLineOfEveryLabelLine) {
  // Seven of these ten lines become entries; the comment line, the MOV line without a label and
  // the line with a blank number are passed over.
  write_listing({
      listing_line(1, "; a comment line"),
      listing_line(2, "Start: MOV AX,BX"),
      listing_line(3, "MOV AX,BUFFER"),
      listing_line("    ", "NOTNUMBERED DB 1"),
      listing_line(4, "BUFFER DB 10 DUP (?)"),
      listing_line(5, "COUNT  DW 0"),
      listing_line(6, "MAIN PROC NEAR"),
      listing_line(7, "LOOP1"),
      listing_line(8, "LIMIT EQU 100"),
      listing_line(9, "MAIN ENDP"),
  });
  create_table(7);
  // Set after the sizing, which would otherwise use it. With capacity 7, a pass that counted on
  // from 99 would make the first label entry 100 and raise a failure.
  scanner.label_count = 99; // counted afresh

  collect_definitions();

  ASSERT_EQ(scanner.label_count, 7);
  // Names keep their letters and colon as written. MAIN fills two entries, one for its PROC line
  // and one for its ENDP line, because equal names are not merged.
  const std::vector<Text> names = {"Start:", "BUFFER", "COUNT", "MAIN", "LOOP1", "LIMIT", "MAIN"};
  const std::vector<std::string_view> kinds = {
      code_kind, data_kind, data_kind, procedure_kind, std::string_view{}, equate_kind, code_kind};
  const std::vector<Integer> lines = {2, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(label_table.label_name, names);
  EXPECT_EQ(label_table.label_kind, kinds);
  EXPECT_EQ(label_table.definition_line, lines);
}

TEST_F(DefinitionsTest, ANumberedSummaryLineIsReadAndNothingAfterIt) {
  // The summary line is itself a label line here. The loop tests summary_position only before the
  // next read, so LAST is still stored. AFTER, if read, would be entry 3 in a table of 2 and raise
  // a failure.
  testing::write_file(listing_name, crlf_lines({listing_line(1, "FIRST DB 1"),
                                                listing_line(2, "LAST DW 0 ; 0 Error(s) detected"),
                                                listing_line(3, "AFTER DB 2")}));
  create_table(2);

  collect_definitions();

  EXPECT_EQ(scanner.label_count, 2);
  EXPECT_EQ(label_table.label_name, (std::vector<Text>{"FIRST", "LAST"}));
  EXPECT_EQ(label_table.definition_line, (std::vector<Integer>{1, 2}));
}

TEST_F(DefinitionsTest, FewerLabelsThanCountedLeaveTheLaterEntriesEmpty) {
  write_listing({listing_line(1, "ONLY DB 1")});
  create_table(3);

  collect_definitions();

  EXPECT_EQ(scanner.label_count, 1);
  EXPECT_EQ(label_table.entries_in_use, 1);
  EXPECT_EQ(label_table.label_name, (std::vector<Text>{"ONLY", "", ""}));
  EXPECT_EQ(label_table.label_kind[1], "");
  EXPECT_EQ(label_table.definition_line[2], 0);
}

TEST_F(DefinitionsTest, MoreLabelsThanTheTableHoldsIsFailure9) {
  write_listing(
      {listing_line(1, "ONE DB 1"), listing_line(2, "TWO DB 2"), listing_line(3, "THREE DB 3")});
  create_table(2);

  // THREE becomes entry 3, above the capacity of 2. The check comes before the stores, so the
  // first two entries survive the failure.
  EXPECT_EQ(failure_raised_by(collect_definitions), failure::index_out_of_range);
  EXPECT_EQ(label_table.label_name, (std::vector<Text>{"ONE", "TWO"}));
}

// Label lines far apart among numbered lines that are no label lines and lines no later pass
// reads, some of those holding what a label line holds but no number: after the counting pass
// the pass reads the label lines alone through its map, across many blocks, and finds what it
// finds reading every line.
TEST_F(DefinitionsTest, LabelLinesAmongManyOthersAreFoundThroughTheMap) {
  const std::vector<std::string> others = {listing_line("    ", "NOTNUMBERED DB 1"),
                                           listing_line("   0", "ZERO DW 2"),
                                           listing_line("  -3", "BELOW PROC NEAR"),
                                           "Error(s) detected LIKE A SUMMARY",
                                           "0012 8B C3",
                                           "",
                                           std::string(3000, 'x')};
  std::vector<std::string> lines;
  std::vector<Text> names;
  std::vector<Integer> numbers;
  Integer number = 0;
  for (int label = 1; label <= 60; ++label) {
    for (int k = 0; k < label * 37 % 200; ++k)
      lines.push_back(k % 3 == 0 ? listing_line(++number, "MOV AX,BX")
                                 : others[static_cast<std::size_t>(k + label) % others.size()]);
    names.push_back("L" + std::to_string(label));
    numbers.push_back(++number);
    lines.push_back(listing_line(number, names.back() + " DB 1"));
  }
  write_listing(lines);
  count_labels();
  ASSERT_TRUE(listing_map.complete);
  ASSERT_EQ(listing_map.label_lines.runs.size(), 60U); // the last holds the summary line too
  create_table(60);

  collect_definitions();
  EXPECT_EQ(label_table.label_name, names);
  EXPECT_EQ(label_table.definition_line, numbers);

  listing_map = ListingMap{};
  create_table(60);
  collect_definitions();
  EXPECT_EQ(label_table.label_name, names) << "read line by line";
}

TEST_F(DefinitionsTest, AListingWithoutSummaryEndsInFailure62) {
  // Written directly, because write_listing would add a summary line. Without one the loop
  // condition stays true, and the read after the last line raises the failure.
  testing::write_file(listing_name, crlf_lines({listing_line(1, "ONE DB 1")}));
  create_table(1);

  EXPECT_EQ(failure_raised_by(collect_definitions), failure::read_past_end);
}

} // namespace
} // namespace morvane
