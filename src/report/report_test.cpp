#include "report/report.h"

#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "driver/run_state.h"
#include "files/line_files.h"
#include "support/case_names.h"
#include "support/label_tables.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::create_table;
using testing::Label;
using testing::PrintTo;

// A label table holding `labels`, and the report written from it.
class ReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_run_state();
    report_name = directory_ / "PROG.REF";
  }

  void TearDown() override { close_all_quietly(); }

  std::string report() {
    write_report();
    // write_report leaves its file open, so the text may not all be on disk before this call.
    close_all();
    return testing::read_file(report_name);
  }

  testing::TempDir directory_;
};

std::vector<Integer> numbers_from(Integer first, Integer last) {
  std::vector<Integer> numbers;
  for (Integer number = first; number <= last; ++number)
    numbers.push_back(number);
  return numbers;
}

TEST_F(ReportTest, WorkedExampleByteForByte) {
  // BUFFER's 17 references, 101 to 117, fill a row of 16 and leave one for a second row; START's
  // three make one short row.
  create_table(
      {{"START", code_kind, 12, {3, 15, 27}}, {"BUFFER", data_kind, 40, numbers_from(101, 117)}});
  const std::string expected =
      "START         Code defined in line 12 \r\n"
      "    3   15   27\r\n"
      "\r\n"
      "BUFFER        Data defined in line 40 \r\n"
      "  101  102  103  104  105  106  107  108  109  110  111  112  113  114  115  116\r\n"
      "  117\r\n"
      "\r\n";

  const std::string written = report();

  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.substr(0, 5), "START");
  EXPECT_EQ(written.substr(written.size() - 4), "\r\n\r\n");
}

struct EntryCase {
  const char *what;
  Label label;
  std::string bytes;
};

class ReportEntryTest : public ReportTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ReportEntryTest, WritesTheEntryByteForByte) {
  create_table({GetParam().label});
  EXPECT_EQ(report(), GetParam().bytes);
}

const EntryCase entry_cases[] = {
    {"no references give header then blank line",
     {"LOOP1", code_kind, 7, {}},
     "LOOP1         Code defined in line 7 \r\n\r\n"},
    {"sixteen references fill one row",
     {"X", data_kind, 1, numbers_from(1, 16)},
     "X             Data defined in line 1 \r\n"
     "    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   "
     "16\r\n\r\n"},
    {"seventeen references start a second row",
     {"X", data_kind, 1, numbers_from(1, 17)},
     "X             Data defined in line 1 \r\n"
     "    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   "
     "16\r\n   17\r\n\r\n"},
    {"five digit numbers touch",
     {"FAR", code_kind, 9999, {10000, 32767, 5}},
     "FAR           Code defined in line 9999 \r\n1000032767    5\r\n\r\n"},
    {"empty kind leaves nothing before defined",
     {"LOOP1", {}, 5, {}},
     "LOOP1         defined in line 5 \r\n\r\n"},
    {"thirteen character name takes one blank",
     {"THIRTEENCHARS", procedure_kind, 3, {}},
     "THIRTEENCHARS Procedure defined in line 3 \r\n\r\n"},
    {"fourteen character name takes fourteen blanks",
     {"FOURTEEN_CHARS", equate_kind, 3, {}},
     "FOURTEEN_CHARS              Equate defined in line 3 \r\n\r\n"},
    {"empty name takes a full zone",
     {"", code_kind, 3, {}},
     "              Code defined in line 3 \r\n\r\n"},
    {"name as written with a colon",
     {"Start:", code_kind, 2, {}},
     "Start:        Code defined in line 2 \r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Entries, ReportEntryTest, ::testing::ValuesIn(entry_cases),
                         testing::NameFromWhat{});

TEST_F(ReportTest, FreePositionsAmongTheReferencesAreSkipped) {
  // The 0 is a free position: it takes no room in the row and does not end it, so 6 follows 4
  // directly.
  create_table({{"X", code_kind, 1, {4, 0, 6}}});
  EXPECT_EQ(report(), "X             Code defined in line 1 \r\n    4    6\r\n\r\n");
}

TEST_F(ReportTest, OnlyTheEntriesInUseAreWritten) {
  create_table({{"ONE", code_kind, 1, {}}}, 2);
  label_table.entries_in_use = 1;
  EXPECT_EQ(report(), "ONE           Code defined in line 1 \r\n\r\n");
}

// Filler entries of two counted lines each (header and blank line), named F1, F2, ...
constexpr int filler_lines = 2;
constexpr int fillers_per_page = page_length / filler_lines;
static_assert(page_length % filler_lines == 0);

// Filler entries of two counted lines each (header and blank line), named F1, F2, ...
std::vector<Label> fillers(int count) {
  std::vector<Label> labels;
  for (int k = 1; k <= count; ++k)
    labels.push_back({"F" + std::to_string(k), code_kind, 1, {}});
  return labels;
}

// What filler entry `k` writes.
std::string filler_entry(int k) {
  const std::string name = "F" + std::to_string(k);
  return name + std::string(14 - name.size(), ' ') + "Code defined in line 1 \r\n\r\n";
}

std::string filler_bytes(int count) {
  std::string bytes;
  for (int k = 1; k <= count; ++k)
    bytes += filler_entry(k);
  return bytes;
}

// One entry of three counted lines and fillers of two: a page's counted lines but one.
constexpr int fillers_after_first = (page_length - 1 - 3) / filler_lines;

std::vector<Label> labels_of_a_page_but_one_line() {
  std::vector<Label> labels = {{"FIRST", code_kind, 1, {1}}};
  const std::vector<Label> more = fillers(fillers_after_first);
  labels.insert(labels.end(), more.begin(), more.end());
  return labels;
}

std::string bytes_of_a_page_but_one_line() {
  return "FIRST         Code defined in line 1 \r\n    1\r\n\r\n" +
         filler_bytes(fillers_after_first);
}

const Label start_label = {"START", code_kind, 12, {3, 15, 27}};
constexpr std::string_view start_header = "START         Code defined in line 12 \r\n";
constexpr std::string_view start_row = "    3   15   27";
constexpr std::string_view form_feed_line = "\f\r\n";

TEST_F(ReportTest, ARowDueAsLine61CarriesTheFormFeed) {
  // A page's counted lines but one before START.
  std::vector<Label> labels = labels_of_a_page_but_one_line();
  labels.push_back(start_label);
  labels.push_back({"NEXT", code_kind, 13, {}});
  create_table(labels);

  const std::string expected = bytes_of_a_page_but_one_line() + std::string(start_header) +
                               std::string(start_row) + "\f\r\n\r\n" + "\r\n" +
                               "NEXT          Code defined in line 13 \r\n\r\n";
  EXPECT_EQ(report(), expected);
}

TEST_F(ReportTest, AFullRowDueAsLine61CarriesTheFormFeed) {
  std::vector<Label> labels = labels_of_a_page_but_one_line();
  labels.push_back({"X", code_kind, 12, numbers_from(1, 16)});
  create_table(labels);

  const std::string expected =
      bytes_of_a_page_but_one_line() +
      "X             Code defined in line 12 \r\n"
      "    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16"
      "\f\r\n\r\n\r\n";
  EXPECT_EQ(report(), expected);
}

TEST_F(ReportTest, ABlankLineDueAsLine61FollowsAFormFeedLine) {
  // A page's counted lines but two before START.
  constexpr int fillers_before_start = fillers_per_page - 1;
  std::vector<Label> labels = fillers(fillers_before_start);
  labels.push_back(start_label);
  create_table(labels);

  const std::string expected = filler_bytes(fillers_before_start) + std::string(start_header) +
                               std::string(start_row) + "\r\n" + std::string(form_feed_line) +
                               "\r\n";
  EXPECT_EQ(report(), expected);
}

TEST_F(ReportTest, AHeaderDueAsLine61FollowsAFormFeedLine) {
  // A full page before START.
  std::vector<Label> labels = fillers(fillers_per_page);
  labels.push_back(start_label);
  create_table(labels);

  const std::string expected = filler_bytes(fillers_per_page) + std::string(form_feed_line) +
                               std::string(start_header) + std::string(start_row) + "\r\n\r\n";
  EXPECT_EQ(report(), expected);
}

TEST_F(ReportTest, NoPositionsGiveHeadersAndBlankLinesInPagesOf30Entries) {
  create_table(fillers(30001));
  ASSERT_EQ(label_table.refs_per_label, 0);

  const std::string written = report();

  std::string expected;
  for (int k = 1; k <= 30001; ++k) {
    if (k > 1 && k % fillers_per_page == 1)
      expected += form_feed_line;
    expected += filler_entry(k);
  }
  EXPECT_EQ(written, expected);
}

// The old text has 50 characters and the new report 41, so writing over it without emptying the
// file would leave a tail.
TEST_F(ReportTest, WritingAgainEmptiesTheEarlierReport) {
  testing::write_file(report_name, "an older, longer report that must go away entirely");
  create_table({{"A", code_kind, 1, {}}});
  EXPECT_EQ(report(), "A             Code defined in line 1 \r\n\r\n");
}

} // namespace
} // namespace morvane
