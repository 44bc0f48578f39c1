#include "analysis/uses.h"

#include "driver/main_sequence.h"
#include "support/analysed_runs.h"
#include "support/case_names.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::crlf_lines;
using testing::listing_line;
using testing::summary_line;

// The uses table of a whole run.
class UsesTest : public testing::AnalysedRunTest {
protected:
  UsesTable run_on(const std::vector<std::string> &lines) {
    AnalysedRunTest::run_on(lines);
    return find_uses();
  }
};

// The uses on line `index` as "NAME@C whole" or "NAME@C part", C the column in the source text
// (from character 24), joined by ", ".
std::string uses_on(const UsesTable &table, std::uint32_t index) {
  std::string shown;
  for (const Use &use : table.uses) {
    if (use.line_index != index)
      continue;
    EXPECT_EQ(use.length, table.labels[use.entry - 1].name.size());
    if (!shown.empty())
      shown += ", ";
    shown += table.labels[use.entry - 1].name + "@" + std::to_string(use.column - 23) +
             (use.whole ? " whole" : " part");
  }
  return shown;
}

struct LineUsesCase {
  const char *what;
  std::string source; // of the line searched, from character 24
  std::string uses;   // as `uses_on` shows them
};

class LineUsesTest : public UsesTest, public ::testing::WithParamInterface<LineUsesCase> {};

// The labels every case can name, an unnumbered page header and an empty line, then the case's
// line (line index 8).
const std::vector<std::string> defining_lines = {listing_line(1, "FCB     EQU  5CH"),
                                                 listing_line(2, "FCB2    EQU  6CH"),
                                                 listing_line(3, "BUF     DB   10 DUP(?)"),
                                                 listing_line(4, "AA      EQU  1"),
                                                 listing_line(5, "buf2    DB   0"),
                                                 listing_line(6, "START:  NOP"),
                                                 "\fPROG.LST   Page 2",
                                                 ""};
constexpr std::uint32_t case_line = 8;

TEST_P(LineUsesTest, FindsEachNameWhereItStands) {
  const LineUsesCase &c = GetParam();
  std::vector<std::string> lines = defining_lines;
  lines.push_back(listing_line(7, c.source));
  EXPECT_EQ(uses_on(run_on(lines), case_line), c.uses);
}

const LineUsesCase line_uses_cases[] = {
    {"whole name as an operand", "MOV AX,FCB", "FCB@7 whole"},
    {"a longer name holds a shorter one as a part", "MOV AX,FCB2", "FCB@7 part, FCB2@7 whole"},
    {"every occurrence on a line", "ADD FCB,FCB", "FCB@4 whole, FCB@8 whole"},
    {"inside brackets and an expression", "MOV AX,[BX+FCB-1]", "FCB@11 whole"},
    {"a period is no name character", "MOV AX,FCB.X", "FCB@7 whole"},
    {"name characters make a part", "DW FCB_X,FCB$,FCB?,@FCB,XFCB",
     "FCB@3 part, FCB@9 part, FCB@14 part, FCB@20 part, FCB@25 part"},
    {"small letters found in capitals", "mov ax,fcb", "FCB@7 whole"},
    {"a name in small letters is never found", "MOV AX,buf2", "BUF@7 part"},
    {"the first word never counts", "BUF DW FCB", "FCB@7 whole"},
    {"the comment is not searched", "MOV AX,FCB ; FCB2 BUF", "FCB@7 whole"},
    {"a semicolon in quotes starts the comment", "DB 'a;FCB'", ""},
    {"leading blanks keep the columns", "    MOV AX,FCB", "FCB@11 whole"},
    {"a tab is part of the first word", "X\tMOV AX,FCB", "FCB@9 whole"},
    {"occurrences do not overlap", "DB AAA", "AA@3 part"},
    {"a trailing colon is part of the name", "JMP START:,START", "START:@4 whole"},
    {"a comment line has none", "; MOV AX,FCB", ""},
    {"a defining line that repeats its name", "FCB3 EQU FCB3+1", "FCB@9 part, FCB3@9 whole"},
};

INSTANTIATE_TEST_SUITE_P(Lines, LineUsesTest, ::testing::ValuesIn(line_uses_cases),
                         testing::NameFromWhat{});

TEST_F(UsesTest, GivesEachLabelItsDefiningLineAndKind) {
  const UsesTable table = run_on(defining_lines);
  ASSERT_EQ(table.labels.size(), 6U);
  EXPECT_EQ(table.labels[2].name, "BUF");
  EXPECT_EQ(table.labels[2].kind, "Data ");
  EXPECT_EQ(table.labels[2].line_number, 3);
  EXPECT_EQ(table.labels[2].line_index, 2U);
  EXPECT_TRUE(table.labels[2].in_report);
}

TEST_F(UsesTest, ANameOfSeveralEntriesHasOneUseNamingTheFirst) {
  const UsesTable table = run_on({listing_line(1, "MAIN PROC NEAR"), listing_line(2, "X NOP"),
                                  listing_line(3, "CALL MAIN"), listing_line(4, "MAIN ENDP"),
                                  listing_line(5, "X NOP")});
  ASSERT_EQ(table.uses.size(), 1U);
  EXPECT_EQ(table.uses[0].entry, 1U);
  EXPECT_TRUE(table.uses[0].in_report);
  std::vector<std::uint32_t> name_entries;
  for (const AnalysedLabel &label : table.labels)
    name_entries.push_back(label.name_entry);
  EXPECT_EQ(name_entries, (std::vector<std::uint32_t>{1, 2, 1, 2}));
  EXPECT_EQ(table.labels[2].kind, "Code ");
}

TEST_F(UsesTest, ALineNumberedZeroIsSearchedButNotReported) {
  const UsesTable table = run_on({listing_line(1, "X NOP"), listing_line("0.4", "JMP X")});
  ASSERT_EQ(table.uses.size(), 1U);
  EXPECT_EQ(table.uses[0].line_index, 1U);
  EXPECT_FALSE(table.uses[0].in_report);
}

// A listing renumbered past 9,999 lines, in two parts numbered from 1, with more than 10,000
// labels, so that each label's report lists 2 lines at most. Line 10,000 on is written as "%"
// and five digits and read by no pass: its labels and uses are not in the report.
std::vector<std::string> long_listing() {
  std::vector<std::string> lines;
  const auto add = [&lines](std::string_view source) {
    const int number = static_cast<int>(lines.size()) % 5000 + 1;
    lines.push_back(listing_line(number, source));
  };
  add("TARGET NOP");
  add("MOV AX,TARGET");
  add("MOV BX,TARGET");
  add("MOV CX,TARGET"); // the third line that names it: the report has no room for it
  while (lines.size() < 9998)
    add("L" + std::to_string(lines.size() + 1) + " NOP");
  add("JMP LATE");           // line 9,999, the last in the report
  add("LATE MOV AX,TARGET"); // line 10,000
  add("JMP LATE");
  for (int late = 1; late <= 100; ++late)
    add("M" + std::to_string(late) + " NOP");
  return lines;
}

TEST_F(UsesTest, LinesPastTheReportGiveLabelsAndUsesNotInIt) {
  const UsesTable table = run_on(long_listing());
  ASSERT_NE(console.find("Re-numbering"), std::string::npos);
  const std::size_t in_report = 1 + 9994;
  ASSERT_EQ(table.labels.size(), in_report + 1 + 100);
  const AnalysedLabel &late = table.labels[in_report];
  EXPECT_EQ(late.name, "LATE");
  EXPECT_EQ(late.kind, "Code ");
  EXPECT_EQ(late.line_number, 10000);
  EXPECT_EQ(late.line_index, 9999U);
  EXPECT_FALSE(late.in_report);
  EXPECT_EQ(table.lines[line_position(table, 9999)].original_number, 5000);
  EXPECT_EQ(table.lines[line_position(table, 9999)].part, 1U);
  EXPECT_EQ(table.labels.back().name, "M100");
  EXPECT_TRUE(table.labels[in_report - 1].in_report);

  std::vector<std::string> shown;
  for (const Use &use : table.uses)
    if (use.entry == 1 || use.entry == in_report + 1)
      shown.push_back(table.labels[use.entry - 1].name + " " + std::to_string(use.line_index) +
                      "@" + std::to_string(use.column) + (use.in_report ? " in" : " out"));
  EXPECT_EQ(shown, (std::vector<std::string>{"TARGET 1@30 in", "TARGET 2@30 in", "TARGET 3@30 out",
                                             "LATE 9998@27 out", "TARGET 9999@37 out",
                                             "LATE 10000@29 out"}));
  EXPECT_NE(report().find("TARGET        Code defined in line 1 \r\n    2    3\r\n\r\n"),
            std::string::npos);
}

TEST_F(UsesTest, ALineCopiedAsReadWithAPercentFieldIsNoLinePastTheReport) {
  const UsesTable table = run_on({listing_line(2, "X NOP"), listing_line(1, "JMP X"),
                                  std::string(testing::code_columns) + "%10000 JMP X"});
  ASSERT_NE(console.find("Re-numbering"), std::string::npos);
  ASSERT_EQ(table.labels.size(), 1U);
  ASSERT_EQ(table.uses.size(), 1U);
  EXPECT_EQ(table.uses[0].line_index, 1U);
}

TEST_F(UsesTest, ARunThatFailedGivesNone) {
  testing::write_file(directory / "PROG.LST", crlf_lines({listing_line(1, "X NOP")}));
  std::ostringstream out;
  ASSERT_EQ(run_morvane("prog", directory.path, out, false), failure::read_past_end);
  const UsesTable table = find_uses();
  EXPECT_TRUE(table.labels.empty());
  EXPECT_TRUE(table.uses.empty());
}

} // namespace
} // namespace morvane
