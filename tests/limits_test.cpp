// Whole runs at the tool's limits: the longest line, the reference budget shared out among the
// labels, the largest label count, and number fields too large for a line number.

#include "support/case_names.h"
#include "support/e2e.h"

#include <gtest/gtest.h>

namespace morvane::testing {
namespace {

using Files = std::map<std::string, std::string>;

// START on line 1, and a line 2 of exactly `length` bytes that mentions it at its very end.
std::string listing_with_line_of(std::size_t length) {
  std::string long_line = listing_line(2, "JMP ");
  long_line += std::string(length - long_line.size() - 6, 'X') + ",START";
  return crlf_lines({listing_line(1, "START NOP"), long_line}) + summary_line();
}

// `labels` label lines, FIRST on line 1 and L2, L3, ... after it, with `extra_lines` numbered
// lines that mention FIRST behind line 1. Four places hold numbers up to 9999 only, so the
// numbers start again from 1 after 9999 and the listing is renumbered; from the 10000th
// renumbered line on the number no longer fits, and those lines read as unnumbered afterwards.
std::string many_labels(int labels, int extra_lines) {
  std::vector<std::string> lines;
  const int numbered = labels + extra_lines;
  lines.reserve(static_cast<std::size_t>(numbered));
  for (int k = 1; k <= numbered; ++k) {
    const int number = (k - 1) % 9999 + 1;
    if (k == 1)
      lines.push_back(listing_line(number, "FIRST NOP"));
    else if (k <= 1 + extra_lines)
      lines.push_back(listing_line(number, "JMP FIRST"));
    else
      lines.push_back(listing_line(number, "L" + std::to_string(k) + " NOP"));
  }
  return crlf_lines(lines) + summary_line();
}

struct BudgetCase {
  const char *what;
  int labels;
  int extra_lines;
  std::string first_entry; // followed by the entry of L2 or L3
};

class ReferenceBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(ReferenceBudget, FirstLabelShowsWhatItsShareHolds) {
  const BudgetCase &budget = GetParam();
  TempDir dir;
  write_file(dir / "FOO.LST", many_labels(budget.labels, budget.extra_lines));
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, renumbering_console("FOO.LST", budget.labels) + ordinary_tail);
  EXPECT_EQ(run.exit_status, 0);
  const std::string report = read_file(dir / "FOO.REF");
  const std::string next_entry = "L" + std::to_string(2 + budget.extra_lines) + " ";
  EXPECT_EQ(report.substr(0, budget.first_entry.size() + next_entry.size()),
            budget.first_entry + next_entry);
}

const BudgetCase budget_cases[] = {
    // 30000 / 30000 gives each label one place: the one reference is shown.
    {"labels 30000 keep one reference", 30000, 1,
     "FIRST         Code defined in line 1 \r\n    2\r\n\r\n"},
    // 30000 / 30001 rounds down to no place at all: the reference is dropped.
    {"labels 30001 keep none", 30001, 1, "FIRST         Code defined in line 1 \r\n\r\n"},
    // The largest count; 32767 numbered lines are renumbered without overflow.
    {"labels 32767 are counted", 32767, 0, "FIRST         Code defined in line 1 \r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Limits, ReferenceBudget, ::testing::ValuesIn(budget_cases),
                         NameFromWhat{});

TEST(LabelCount, Label32768FailsWith6WhileCountingAndChangesNothing) {
  TempDir dir;
  const std::string listing = many_labels(32768, 0);
  write_file(dir / "FOO.LST", listing);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, banner() + "Counting labels\n" + failure_line(6, 502));
  EXPECT_EQ(run.exit_status, 6);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", listing}}));
}

TEST(LabelCount, NumberedLine32768FailsWith6WhileRenumberingAndKeepsTheListing) {
  TempDir dir;
  const std::string listing = many_labels(32767, 1);
  write_file(dir / "FOO.LST", listing);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, renumbering_console("FOO.LST", 32767) + "\n" + failure_line(6, 601));
  EXPECT_EQ(run.exit_status, 6);
  EXPECT_EQ(read_file(dir / "FOO.LST"), listing);
  EXPECT_EQ(files_in(dir.path).count("FOO.REF"), 0U);
}

// A listing at one of the tool's limits and how the run ends on it.
struct LimitCase {
  const char *what;
  std::string listing;
  std::string console_after_banner;
  int exit_status;
  Files beside_the_listing; // the report, or what a failed renumbering left in its scratch file
};

class RunAtLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RunAtLimit, EndsAsTheLimitAllowsAndKeepsTheListing) {
  const LimitCase &limit = GetParam();
  TempDir dir;
  write_file(dir / "FOO.LST", limit.listing);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, banner() + limit.console_after_banner);
  EXPECT_EQ(run.exit_status, limit.exit_status);
  Files expected = limit.beside_the_listing;
  expected["FOO.LST"] = limit.listing;
  EXPECT_EQ(files_in(dir.path), expected);
}

const LimitCase longest_line_cases[] = {
    {"line of 32750 bytes is read and searched to its end", listing_with_line_of(32750),
     counting_line(1) + ordinary_tail, 0,
     Files{{"FOO.REF", "START         Code defined in line 1 \r\n    2\r\n\r\n"}}},
    {"unnumbered line of 32750 bytes is read",
     std::string(32750, 'x') + "\r\n" + crlf_lines({listing_line(1, "START NOP")}) + summary_line(),
     counting_line(1) + ordinary_tail, 0,
     Files{{"FOO.REF", "START         Code defined in line 1 \r\n\r\n"}}},
    {"line of 32751 bytes fails with 15 and changes nothing", listing_with_line_of(32751),
     "Counting labels\n" + failure_line(15, 354), 15, Files{}},
};

INSTANTIATE_TEST_SUITE_P(LongestLine, RunAtLimit, ::testing::ValuesIn(longest_line_cases),
                         NameFromWhat{});

const LimitCase number_field_cases[] = {
    {"one e9 overflows when counted",
     crlf_lines({listing_line(" 1E9", "START NOP")}) + summary_line(),
     "Counting labels\n" + failure_line(6, 201), 6, Files{}},
    {"thirty three thousand overflows",
     crlf_lines({listing_line("33E3", "START NOP")}) + summary_line(),
     "Counting labels\n" + failure_line(6, 201), 6, Files{}},
    {"thirty two thousand is a line number",
     crlf_lines({listing_line("32E3", "START NOP")}) + summary_line(),
     counting_line(1) + ordinary_tail, 0,
     Files{{"FOO.REF", "START         Code defined in line 32000 \r\n\r\n"}}},
    // Unnumbered when counted, so only the renumbering converts it.
    {"minus one e9 overflows when renumbered",
     crlf_lines(
         {listing_line(2, "START NOP"), listing_line(1, "NOP"), listing_line("-1E9", "NOP")}) +
         summary_line(),
     counting_line(1) + "Re-numbering FOO.LST\n\n" + failure_line(6, 201), 6,
     Files{{"TEMP.TXT", crlf_lines({listing_line(1, "START NOP"), listing_line(2, "NOP")})}}},
};

INSTANTIATE_TEST_SUITE_P(NumberField, RunAtLimit, ::testing::ValuesIn(number_field_cases),
                         NameFromWhat{});

} // namespace
} // namespace morvane::testing
