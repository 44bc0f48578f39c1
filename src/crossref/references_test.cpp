#include "crossref/references.h"

#include "crossref/label_table.h"
#include "files/line_files.h"
#include "listing/scanner.h"
#include "support/failures.h"
#include "support/label_tables.h"
#include "support/listing_lines.h"
#include "support/plain_reference_pass.h"
#include "support/temp_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::crlf_lines;
using testing::listing_line;
using testing::summary_line;

struct SearchTextCase {
  const char *name;
  std::string source; // from character 24
  std::string search_text;
};

// Test parameters print as their case names.
void PrintTo(const SearchTextCase &c, std::ostream *out) {
  *out << c.name;
}

class SearchTextTest : public ::testing::TestWithParam<SearchTextCase> {};

TEST_P(SearchTextTest, IsTheSourceInCapitalsWithoutFirstWordAndComment) {
  const SearchTextCase &c = GetParam();
  const std::string line = listing_line(12, c.source);
  Text search_text = "left over from the line before";
  build_search_text(line, search_text);
  EXPECT_EQ(search_text, c.search_text);
  EXPECT_EQ(plain::search_text_of(line), c.search_text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SearchTextTest,
    ::testing::Values(
        SearchTextCase{"OperandsInCapitals", "next: mov ax,buf", " MOV AX,BUF "},
        SearchTextCase{"CommentRemoved", "NEXT MOV AX,BUF ; load BUF", " MOV AX,BUF  "},
        SearchTextCase{"SemicolonInsideQuotesStartsTheComment", "MSG DB 'a;BUF',0", " DB 'A "},
        SearchTextCase{"CommentOnly", "; BUF", " "},
        SearchTextCase{"CommentAfterLeadingBlanks", "   ; BUF", " "},
        SearchTextCase{"OneWordOnly", "LOOP1", " "},
        SearchTextCase{"OneWordThenComment", "LOOP1;BUF", " "}, SearchTextCase{"NoSource", "", " "},
        SearchTextCase{"LeadingBlanksSkipped", "   X DW 1", " DW 1 "},
        SearchTextCase{"InnerBlanksKept", "X  DB  5", "  DB  5 "},
        SearchTextCase{"TrailingBlanksKept", "X DB 5  ", " DB 5   "},
        SearchTextCase{"ATabIsNoBlank", "START\tMOV AX,BUF", " AX,BUF "},
        SearchTextCase{"AccentedLettersCapitalised", "X DB \x84\x94\x81\x82\xA4\x86\x87\x91",
                       " DB \x8E\x99\x9A\x90\xA5\x8F\x80\x91 "}),
    [](const auto &test_case) { return std::string(test_case.param.name); });

TEST(SearchTextLineTest, ALineShorterThanTheSourceColumnGivesOneBlank) {
  Text search_text;
  build_search_text("0000 90             7", search_text);
  EXPECT_EQ(search_text, " ");
  build_search_text("", search_text);
  EXPECT_EQ(search_text, " ");
}

// The reference lists of entries 1 to `entries`, each up to its last used position.
std::vector<std::vector<Integer>> references_of(int entries) {
  std::vector<std::vector<Integer>> lists(static_cast<std::size_t>(entries));
  for (int entry = 1; entry <= entries; ++entry) {
    std::vector<Integer> &list = lists[entry_index(entry)];
    for (int j = 1; j <= label_table.refs_per_label; ++j)
      list.push_back(reference_line(entry, j));
    while (!list.empty() && list.back() == 0)
      list.pop_back();
  }
  return lists;
}

// A label table of `label_count` entries whose first names are `names`, and a listing.
class ReferencesTest : public ::testing::Test {
protected:
  void SetUp() override {
    scanner = ScannerValues{};
    listing_name = directory_ / "PROG.LST";
  }

  void TearDown() override { close_all_quietly(); }

  static void create_table(const std::vector<Text> &names, Integer label_count = 0) {
    std::vector<testing::Label> labels;
    for (const Text &name : names)
      labels.push_back({name, {}, 0, {}});
    testing::create_table(labels, label_count);
  }

  // Runs the pass, and the plain pass on a copy of the table, and checks that they agree.
  std::vector<std::vector<Integer>> collect(int entries_shown) {
    const LabelTable before = label_table;
    plain::collect_references();
    const std::vector<Integer> plain_lines = label_table.reference_lines;
    label_table = before;
    collect_references();
    EXPECT_EQ(label_table.reference_lines, plain_lines) << "differs from the plain pass";
    return references_of(entries_shown);
  }

  testing::TempDir directory_;
};

using Lists = std::vector<std::vector<Integer>>;

struct PassCase {
  const char *name;
  std::vector<Text> names;
  std::vector<std::string> lines; // the summary line follows them
  Lists references;
};

// Test parameters print as their case names.
void PrintTo(const PassCase &c, std::ostream *out) {
  *out << c.name;
}

class ReferencePassTest : public ReferencesTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ReferencePassTest, RecordsTheLinesThatNameEachLabel) {
  const PassCase &c = GetParam();
  testing::write_file(listing_name, crlf_lines(c.lines) + summary_line());
  create_table(c.names);
  EXPECT_EQ(collect(static_cast<int>(c.names.size())), c.references);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ReferencePassTest,
    ::testing::Values(
        PassCase{"LinesInListingOrder",
                 {"START", "BUF"},
                 {listing_line(3, "START MOV AX,BUF"), listing_line(4, "JMP START"),
                  listing_line(9, "BUF DB 5"), listing_line(11, "MOV BUF,AL")},
                 {{4}, {3, 11}}},
        PassCase{"SmallLettersNeverMatch",
                 {"buf", "Buf"},
                 {listing_line(3, "MOV AX,buf"), listing_line(4, "MOV AX,Buf")},
                 {{}, {}}},
        PassCase{"AccentedSmallLettersNeverMatch",
                 {"X\x84", "X\x8E"},
                 {listing_line(3, "MOV AX,X\x84")},
                 {{}, {3}}},
        PassCase{"FoundInsideALongerWord",
                 {"BUF", "B"},
                 {listing_line(5, "MOV AX,BUFFER"), listing_line(6, "MOV AX,1")},
                 {{5}, {5}}},
        PassCase{
            "SmallLettersInTheLineAreCapitalised", {"BUF"}, {listing_line(5, "mov ax,buf")}, {{5}}},
        PassCase{"OncePerLine", {"BUF"}, {listing_line(5, "ADD BUF,BUF+BUF")}, {{5}}},
        PassCase{"FirstWordNeverCounts",
                 {"BUF", "LIM"},
                 {listing_line(5, "BUF DB 5"), listing_line(6, "LIM EQU LIM+1")},
                 {{}, {6}}},
        PassCase{"CommentNeverCounts",
                 {"BUF"},
                 {listing_line(5, "MOV AX,BX ; BUF"), listing_line(6, "DB 'x;BUF'"),
                  listing_line(7, "; BUF")},
                 {{}}},
        PassCase{"OneWordLinesContributeNothing",
                 {"BUF"},
                 {listing_line(5, "BUF"), listing_line(6, "    BUF"), listing_line(7, "")},
                 {{}}},
        PassCase{"UnnumberedLinesContributeNothing",
                 {"BUF"},
                 {listing_line("    ", "MOV AX,BUF"), listing_line("   0", "MOV AX,BUF"),
                  listing_line("  -3", "MOV AX,BUF"), listing_line("ABCD", "MOV AX,BUF"),
                  listing_line(8, "MOV AX,BUF")},
                 {{8}}},
        PassCase{"AMarkerBeforePosition3EndsNothing",
                 {"BUF"},
                 {"Error(s) detected MOV AX,BUF", listing_line(8, "MOV AX,BUF")},
                 {{8}}},
        PassCase{"ALineNumbered0TakesNoPosition",
                 {"BUF"},
                 {listing_line(" 0.4", "MOV AX,BUF"), listing_line(8, "MOV AX,BUF")},
                 {{8}}},
        PassCase{"EntriesSharingANameGetTheSameLines",
                 {"MAIN", "X", "MAIN"},
                 {listing_line(3, "MAIN PROC NEAR"), listing_line(4, "CALL MAIN"),
                  listing_line(5, "MAIN ENDP"), listing_line(6, "DW MAIN,X")},
                 {{4, 6}, {6}, {4, 6}}},
        PassCase{"AnEmptyNameStandsInEveryLine",
                 {"", "BUF"},
                 {listing_line(3, "NOP"), listing_line(4, "MOV AX,BUF"),
                  listing_line("    ", "MOV AX,BUF")},
                 {{3, 4}, {4}}}),
    [](const auto &test_case) { return std::string(test_case.param.name); });

TEST_F(ReferencesTest, ANumberedSummaryLineIsSearchedAndEndsThePass) {
  testing::write_file(
      listing_name,
      crlf_lines({listing_line(3, "MOV AX,BUF"), listing_line(9, "DW BUF ; 0 Error(s) detected"),
                  listing_line(10, "MOV AX,BUF"), "not a listing line"}));
  create_table({"BUF", "ERROR"});
  EXPECT_EQ(collect(2), (Lists{{3, 9}, {}}));
}

TEST_F(ReferencesTest, AListingWithoutSummaryEndsInFailure62) {
  testing::write_file(listing_name, crlf_lines({listing_line(3, "MOV AX,BUF")}));
  create_table({"BUF"});
  EXPECT_EQ(testing::failure_raised_by(collect_references), failure::read_past_end);
}

TEST_F(ReferencesTest, AFullListDropsFurtherLinesSilently) {
  std::vector<std::string> lines;
  for (int number = 1; number <= 5; ++number)
    lines.push_back(listing_line(number, "MOV AX,BUF"));
  testing::write_file(listing_name, crlf_lines(lines) + summary_line());
  create_table({"BUF", "NOP"}, 10000); // 3 positions each
  ASSERT_EQ(label_table.refs_per_label, 3);
  EXPECT_EQ(collect(2), (Lists{{1, 2, 3}, {}}));
}

TEST_F(ReferencesTest, ReferencesAlreadyStoredAreKept) {
  testing::write_file(listing_name, crlf_lines({listing_line(7, "MOV AX,BUF")}) + summary_line());
  create_table({"BUF"}, 10000);
  reference_line(1, 1) = 2;
  EXPECT_EQ(collect(1), (Lists{{2, 7}}));
}

TEST_F(ReferencesTest, NoPositionsRecordNothing) {
  testing::write_file(listing_name, crlf_lines({listing_line(7, "MOV AX,BUF")}) + summary_line());
  create_table({"BUF"}, 30001);
  ASSERT_EQ(label_table.refs_per_label, 0);
  collect(1);
  EXPECT_TRUE(label_table.reference_lines.empty());
}

TEST_F(ReferencesTest, ALineFillsTheFirstFreePositionOrIsDropped) {
  testing::write_file(listing_name,
                      crlf_lines({listing_line(4, "MOV AX,TWO"), listing_line(5, "MOV AX,TWO"),
                                  listing_line(6, "MOV AX,TWO"), listing_line(1, "MOV AX,ONE")}) +
                          summary_line());
  create_table({"ONE", "TWO"}, 10000); // 3 positions each
  reference_line(2, 2) = 9;            // a used position behind a free one
  EXPECT_EQ(collect(2), (Lists{{1}, {4, 9, 5}}));
}

// Generated listings with many short names that overlap, repeat and stand inside each other,
// against the plain pass.
struct GeneratedCase {
  unsigned seed;
  Integer label_count; // sets the positions per label
  int line_count;
  int longest_name = 4; // longer names share their first four bytes and stand in each other
};

void PrintTo(const GeneratedCase &c, std::ostream *out) {
  *out << "seed " << c.seed;
}

class GeneratedListingTest : public ReferencesTest,
                             public ::testing::WithParamInterface<GeneratedCase> {};

TEST_P(GeneratedListingTest, AgreesWithThePlainPass) {
  const GeneratedCase &c = GetParam();
  std::mt19937 random(c.seed);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string letters = "ABCDabXY_?";
  const auto word = [&](int longest) {
    std::string text(static_cast<std::size_t>(pick(1, longest)), ' ');
    for (char &byte : text)
      byte = letters[static_cast<std::size_t>(pick(0, pick(1, 10) <= 8 ? 3 : 9))];
    return text;
  };

  std::vector<Text> names;
  for (int entry = 1; entry <= c.label_count; ++entry)
    names.push_back(pick(1, 50) == 1 ? Text() : word(c.longest_name));
  std::vector<std::string> lines;
  int number = 0;
  for (int k = 0; k < c.line_count; ++k) {
    std::string source = pick(1, 8) == 1 ? "" : word(3);
    for (int words = pick(0, 5); words > 0; --words) {
      source += std::string(static_cast<std::size_t>(pick(1, 2)), ' ');
      source += word(6);
      if (pick(1, 6) == 1)
        source += pick(1, 2) == 1 ? ";" : ",'x;";
    }
    number += pick(0, 3);
    const int field_kind = pick(1, 12);
    if (field_kind == 1)
      lines.push_back(listing_line("    ", source));
    else if (field_kind == 2)
      lines.push_back(listing_line(" 0.4", source));
    else
      lines.push_back(listing_line(number, source));
  }
  testing::write_file(listing_name, crlf_lines(lines) + summary_line());
  create_table(names);

  const Lists references = collect(c.label_count);
  std::size_t recorded = 0;
  for (const std::vector<Integer> &list : references)
    recorded += list.size();
  EXPECT_GT(recorded, 0U);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedListingTest,
                         ::testing::Values(GeneratedCase{1, 5, 300}, GeneratedCase{2, 60, 400},
                                           GeneratedCase{3, 300, 400}, GeneratedCase{4, 3000, 500},
                                           GeneratedCase{5, 12000, 300},
                                           GeneratedCase{6, 400, 400, 9},
                                           GeneratedCase{7, 3000, 500, 9}));

} // namespace
} // namespace morvane
