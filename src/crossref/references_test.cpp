#include "crossref/references.h"

#include "crossref/label_table.h"
#include "driver/run_state.h"
#include "files/line_files.h"
#include "listing/counting.h"
#include "listing/listing_map.h"
#include "listing/mnemonics.h"
#include "listing/scanner.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "support/label_tables.h"
#include "support/listing_lines.h"
#include "support/plain_reference_pass.h"
#include "support/temp_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::crlf_lines;
using testing::listing_line;
using testing::summary_line;

struct SearchTextCase {
  const char *what;
  std::string source; // from character 24
  std::string search_text;
};

class SearchTextTest : public ::testing::TestWithParam<SearchTextCase> {};

// Takes each line through both implementations. In "MSG DB 'a;BUF',0" the cut comes at the
// semicolon although it is quoted, the first word MSG goes, and the closing blank is added: " DB
// 'A ".
TEST_P(SearchTextTest, IsTheSourceInCapitalsWithoutFirstWordAndComment) {
  const SearchTextCase &c = GetParam();
  const std::string line = listing_line(12, c.source);
  // Old content must be replaced, not added to, because callers may reuse one buffer for many
  // lines.
  Text search_text = "left over from the line before";
  build_search_text(line, search_text);
  EXPECT_EQ(search_text, c.search_text);
  EXPECT_EQ(plain::search_text_of(line), c.search_text);
}

const SearchTextCase search_text_cases[] = {
    {"operands in capitals", "next: mov ax,buf", " MOV AX,BUF "},
    {"comment removed", "NEXT MOV AX,BUF ; load BUF", " MOV AX,BUF  "},
    {"semicolon inside quotes starts the comment", "MSG DB 'a;BUF',0", " DB 'A "},
    {"comment only", "; BUF", " "},
    {"comment after leading blanks", "   ; BUF", " "},
    {"one word only", "LOOP1", " "},
    {"one word then comment", "LOOP1;BUF", " "},
    {"no source", "", " "},
    {"leading blanks skipped", "   X DW 1", " DW 1 "},
    {"inner blanks kept", "X  DB  5", "  DB  5 "},
    {"trailing blanks kept", "X DB 5  ", " DB 5   "},
    {"a tab is no blank", "START\tMOV AX,BUF", " AX,BUF "},
    {"accented letters capitalised", "X DB \x84\x94\x81\x82\xA4\x86\x87\x91",
     " DB \x8E\x99\x9A\x90\xA5\x8F\x80\x91 "}};

INSTANTIATE_TEST_SUITE_P(Lines, SearchTextTest, ::testing::ValuesIn(search_text_cases),
                         testing::NameFromWhat{});

TEST(SearchTextLineTest, ALineShorterThanTheSourceColumnGivesOneBlank) {
  Text search_text;
  // This line ends before character 24, so there is no source text to take, and the result is the
  // same as for an empty line.
  build_search_text("0000 90             7", search_text);
  EXPECT_EQ(search_text, " ");
  build_search_text("", search_text);
  EXPECT_EQ(search_text, " ");
}

// The reference lists of entries 1 to `entries`, each up to its last used position.
std::vector<std::vector<Integer>> references_of(int entries) {
  // Entries count from 1 and the vector from 0; `entry_index` converts between them.
  std::vector<std::vector<Integer>> lists(static_cast<std::size_t>(entries));
  for (int entry = 1; entry <= entries; ++entry) {
    std::vector<Integer> &list = lists[entry_index(entry)];
    for (int j = 1; j <= label_table.refs_per_label; ++j)
      list.push_back(reference_line(entry, j));
    // A 0 marks a free position. Only those at the end are dropped; one in front of a used
    // position would stay visible in the list.
    while (!list.empty() && list.back() == 0)
      list.pop_back();
  }
  return lists;
}

// A label table of `label_count` entries whose first names are `names`, and a listing.
class ReferencesTest : public ::testing::Test {
protected:
  void SetUp() override {
    load_mnemonics();
    reset_run_state();
    listing_name = directory_ / "PROG.LST";
  }

  // Runs even after a test whose pass ended in a failure, so no file stays open into the next
  // test.
  void TearDown() override { close_all_quietly(); }

  // The counting pass, which maps the listing as a run has it mapped; its counts are not kept.
  static void count_and_map() {
    const ScannerValues before = scanner;
    count_labels();
    scanner = before;
  }

  // More entries leave fewer positions for each: the tests below pass 10000 to get 3 positions and
  // 30001 to get none.
  static void create_table(const std::vector<Text> &names, Integer label_count = 0) {
    std::vector<testing::Label> labels;
    for (const Text &name : names)
      labels.push_back({name, {}, 0, {}});
    testing::create_table(labels, label_count);
  }

  // Maps the listing and runs the pass, as a run does.
  std::vector<std::vector<Integer>> collect(int entries_shown) {
    count_and_map();
    return collect_as_mapped(entries_shown);
  }

  // Runs the pass with the map the last count left, and without a map, and the plain pass, each
  // on a copy of the table, and checks that they agree.
  static std::vector<std::vector<Integer>> collect_as_mapped(int entries_shown) {
    const LabelTable before = label_table;
    plain::collect_references();
    const std::vector<Integer> plain_lines = label_table.reference_lines;
    const ListingMap map = listing_map;
    listing_map = ListingMap{};
    label_table = before;
    collect_references();
    EXPECT_EQ(label_table.reference_lines, plain_lines) << "differs from the plain pass";
    listing_map = map;
    label_table = before;
    collect_references();
    EXPECT_EQ(label_table.reference_lines, plain_lines) << "through the map";
    return references_of(entries_shown);
  }

  testing::TempDir directory_;
};

using Lists = std::vector<std::vector<Integer>>;

struct PassCase {
  const char *what;
  std::vector<Text> names;
  std::vector<std::string> lines; // the summary line follows them
  Lists references;
};

class ReferencePassTest : public ReferencesTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ReferencePassTest, RecordsTheLinesThatNameEachLabel) {
  const PassCase &c = GetParam();
  testing::write_file(listing_name, crlf_lines(c.lines) + summary_line());
  create_table(c.names);
  EXPECT_EQ(collect(static_cast<int>(c.names.size())), c.references);
}

const PassCase pass_cases[] = {
    {"lines in listing order",
     {"START", "BUF"},
     {listing_line(3, "START MOV AX,BUF"), listing_line(4, "JMP START"),
      listing_line(9, "BUF DB 5"), listing_line(11, "MOV BUF,AL")},
     {{4}, {3, 11}}},
    {"small letters never match",
     {"buf", "Buf"},
     {listing_line(3, "MOV AX,buf"), listing_line(4, "MOV AX,Buf")},
     {{}, {}}},
    {"accented small letters never match",
     {"X\x84", "X\x8E"},
     {listing_line(3, "MOV AX,X\x84")},
     {{}, {3}}},
    {"found inside a longer word",
     {"BUF", "B"},
     {listing_line(5, "MOV AX,BUFFER"), listing_line(6, "MOV AX,1")},
     {{5}, {5}}},
    {"small letters in the line are capitalised", {"BUF"}, {listing_line(5, "mov ax,buf")}, {{5}}},
    {"once per line", {"BUF"}, {listing_line(5, "ADD BUF,BUF+BUF")}, {{5}}},
    {"first word never counts",
     {"BUF", "LIM"},
     {listing_line(5, "BUF DB 5"), listing_line(6, "LIM EQU LIM+1")},
     {{}, {6}}},
    {"comment never counts",
     {"BUF"},
     {listing_line(5, "MOV AX,BX ; BUF"), listing_line(6, "DB 'x;BUF'"), listing_line(7, "; BUF")},
     {{}}},
    {"one word lines contribute nothing",
     {"BUF"},
     {listing_line(5, "BUF"), listing_line(6, "    BUF"), listing_line(7, "")},
     {{}}},
    {"unnumbered lines contribute nothing",
     {"BUF"},
     {listing_line("    ", "MOV AX,BUF"), listing_line("   0", "MOV AX,BUF"),
      listing_line("  -3", "MOV AX,BUF"), listing_line("ABCD", "MOV AX,BUF"),
      listing_line(8, "MOV AX,BUF")},
     {{8}}},
    {"a marker before position 3 ends nothing",
     {"BUF"},
     {"Error(s) detected MOV AX,BUF", listing_line(8, "MOV AX,BUF")},
     {{8}}},
    {"a line numbered 0 takes no position",
     {"BUF"},
     {listing_line(" 0.4", "MOV AX,BUF"), listing_line(8, "MOV AX,BUF")},
     {{8}}},
    {"entries sharing a name get the same lines",
     {"MAIN", "X", "MAIN"},
     {listing_line(3, "MAIN PROC NEAR"), listing_line(4, "CALL MAIN"), listing_line(5, "MAIN ENDP"),
      listing_line(6, "DW MAIN,X")},
     {{4, 6}, {6}, {4, 6}}},
    {"an empty name stands in every line",
     {"", "BUF"},
     {listing_line(3, "NOP"), listing_line(4, "MOV AX,BUF"), listing_line("    ", "MOV AX,BUF")},
     {{3, 4}, {4}}}};

INSTANTIATE_TEST_SUITE_P(Listings, ReferencePassTest, ::testing::ValuesIn(pass_cases),
                         testing::NameFromWhat{});

TEST_F(ReferencesTest, ANumberedSummaryLineIsSearchedAndEndsThePass) {
  testing::write_file(
      listing_name,
      crlf_lines({listing_line(3, "MOV AX,BUF"), listing_line(9, "DW BUF ; 0 Error(s) detected"),
                  listing_line(10, "MOV AX,BUF"), "not a listing line"}));
  create_table({"BUF", "ERROR"});
  EXPECT_EQ(collect(2), (Lists{{3, 9}, {}}));
}

// A map is of the listing as counted: a listing written anew since, of another size, its
// numbered lines where the old one had others, is read line by line. (One of the same size is
// told by its time of change, which some hosts keep to the second.)
TEST_F(ReferencesTest, AListingChangedSinceItsCountIsReadInFull) {
  const std::string filler = crlf_lines(std::vector<std::string>(3000, listing_line("", "NOP")));
  testing::write_file(listing_name, crlf_lines({listing_line(1, "MOV AX,BUF")}) + filler +
                                        crlf_lines({listing_line(2, "MOV AX,BUF")}) +
                                        summary_line());
  create_table({"BUF"});
  count_and_map();
  ASSERT_TRUE(listing_map.complete);
  testing::write_file(listing_name,
                      crlf_lines({listing_line(1, "MOV AX,BUF"), listing_line(7, "MOV AX,BUF"),
                                  listing_line(9, "MOV AX,BUF")}) +
                          filler + summary_line());
  EXPECT_EQ(collect_as_mapped(1), (Lists{{1, 7, 9}}));
}

// Without a summary line nothing stops the reading, and it runs past the last line. The pass is
// called directly here, since the failure would leave `collect` before its comparison.
TEST_F(ReferencesTest, AListingWithoutSummaryEndsInFailure62) {
  testing::write_file(listing_name, crlf_lines({listing_line(3, "MOV AX,BUF")}));
  create_table({"BUF"});
  EXPECT_EQ(testing::failure_raised_by(collect_references), failure::read_past_end);
}

// Five lines name BUF but only three positions exist, so 4 and 5 are dropped without a failure.
// The empty list of NOP shows that they do not land in the next entry either.
TEST_F(ReferencesTest, AFullListDropsFurtherLinesSilently) {
  std::vector<std::string> lines;
  for (int number = 1; number <= 5; ++number)
    lines.push_back(listing_line(number, "MOV AX,BUF"));
  testing::write_file(listing_name, crlf_lines(lines) + summary_line());
  create_table({"BUF", "NOP"}, 10000); // 3 positions each
  // The expected lists hold only for exactly three positions, so the test stops here if the table
  // is sized differently.
  ASSERT_EQ(label_table.refs_per_label, 3);
  EXPECT_EQ(collect(2), (Lists{{1, 2, 3}, {}}));
}

TEST_F(ReferencesTest, ReferencesAlreadyStoredAreKept) {
  testing::write_file(listing_name, crlf_lines({listing_line(7, "MOV AX,BUF")}) + summary_line());
  create_table({"BUF"}, 10000);
  // Stored after the table is created and before `collect` copies it, so both passes see position
  // 1 as used and put 7 in position 2.
  reference_line(1, 1) = 2;
  EXPECT_EQ(collect(1), (Lists{{2, 7}}));
}

// With this many labels no position is left for any of them; the pass must still read the listing
// to its end and write nothing.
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

// The hostile shape at a small scale: distinct labels of 300 random capitals and digits, whose
// trie has a state for nearly every byte, mentioned whole, with a byte changed or cut short.
TEST_F(ReferencesTest, DistinctLongLabelsAgreeWithThePlainPass) {
  std::mt19937 random(27);
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<Text> names;
  for (int entry = 0; entry < 80; ++entry) {
    std::string name(300, ' ');
    for (char &byte : name)
      byte = letters[pick(letters.size())];
    names.emplace_back(name);
  }
  std::vector<std::string> lines;
  for (int number = 1; number <= 200; ++number) {
    std::string source = "MOV     AX,";
    for (std::size_t words = pick(4); words > 0; --words) {
      std::string word(names[pick(names.size())]);
      if (pick(3) == 0)
        word[pick(word.size())] = '$';
      else if (pick(3) == 0)
        word.resize(pick(word.size()));
      source += word + "+";
    }
    lines.push_back(listing_line(number, source));
  }
  testing::write_file(listing_name, crlf_lines(lines) + summary_line());
  create_table(names);

  std::size_t recorded = 0;
  for (const std::vector<Integer> &list : collect(80))
    recorded += list.size();
  EXPECT_GT(recorded, 100U);
}

// Generated listings with many short names that overlap, repeat and stand inside each other,
// against the plain pass.
struct GeneratedCase {
  const char *what;
  unsigned seed;
  Integer label_count; // sets the positions per label
  int line_count;
  int longest_name = 4; // longer names share their first four bytes and stand in each other
  int longest_unnumbered_run = 0; // runs of unnumbered lines, read through the map
};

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
    if (c.longest_unnumbered_run > 0 && pick(1, 4) == 1)
      for (int run = pick(1, c.longest_unnumbered_run); run > 0; --run)
        lines.push_back(pick(1, 3) == 1 ? source.substr(0, 18) : listing_line("    ", source));
  }
  testing::write_file(listing_name, crlf_lines(lines) + summary_line());
  create_table(names);

  const Lists references = collect(c.label_count);
  EXPECT_TRUE(c.longest_unnumbered_run == 0 || listing_map.numbered_lines.runs.size() > 50U)
      << "the map passes over the unnumbered runs";
  std::size_t recorded = 0;
  for (const std::vector<Integer> &list : references)
    recorded += list.size();
  EXPECT_GT(recorded, 0U);
}

const GeneratedCase generated_cases[] = {
    {"5 labels", 1, 5, 300},
    {"60 labels", 2, 60, 400},
    {"300 labels", 3, 300, 400},
    {"3000 labels", 4, 3000, 500},
    {"12000 labels, 2 positions each", 5, 12000, 300},
    {"400 labels of up to 9 bytes", 6, 400, 400, 9},
    {"3000 labels of up to 9 bytes", 7, 3000, 500, 9},
    {"300 labels of up to 40 bytes", 8, 300, 400, 40},
    {"300 labels, runs of up to 600 unnumbered lines", 9, 300, 400, 9, 600},
};

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedListingTest, ::testing::ValuesIn(generated_cases),
                         testing::NameFromWhat{});

} // namespace
} // namespace morvane
