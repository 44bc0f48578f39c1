#include "crossref/label_table.h"

#include "driver/run_state.h"
#include "listing/scanner.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace morvane {
namespace {

using testing::failure_raised_by;
using testing::PrintTo;

struct SizingCase {
  const char *what;
  Integer label_count;
  Integer refs_per_label;
};

class SizingTest : public ::testing::TestWithParam<SizingCase> {};

TEST_P(SizingTest, SharesTheBudgetRoundedDownAndStartsEmpty) {
  const SizingCase &c = GetParam();
  reset_run_state();
  scanner.label_count = c.label_count;
  create_label_table();

  EXPECT_EQ(label_table.refs_per_label, c.refs_per_label);
  const auto entries = static_cast<std::size_t>(c.label_count);
  EXPECT_EQ(label_table.capacity, c.label_count);
  ASSERT_EQ(label_table.label_name.size(), entries);
  ASSERT_EQ(label_table.label_kind.size(), entries);
  ASSERT_EQ(label_table.definition_line.size(), entries);
  ASSERT_EQ(label_table.reference_lines.size(),
            entries * static_cast<std::size_t>(c.refs_per_label));
  EXPECT_LE(label_table.reference_lines.size(), static_cast<std::size_t>(reference_budget));
  EXPECT_TRUE(std::all_of(
      label_table.label_name.begin(), label_table.label_name.end(),
      [](const Text &name) { return name.empty(); }));
  EXPECT_TRUE(std::all_of(
      label_table.label_kind.begin(), label_table.label_kind.end(),
      [](std::string_view kind) { return kind.empty(); }));
  EXPECT_TRUE(std::all_of(
      label_table.definition_line.begin(), label_table.definition_line.end(),
      [](Integer line) { return line == 0; }));
  EXPECT_TRUE(std::all_of(label_table.reference_lines.begin(), label_table.reference_lines.end(),
                          [](Integer line) { return line == 0; }));
}

const SizingCase sizing_cases[] = {
    {"one label takes the whole budget", 1, 30000},
    {"seven labels round down", 7, 4285},
    {"a hundred labels", 100, 300},
    {"as many labels as the budget get one each", 30000, 1},
    {"beyond the budget labels get none", 30001, 0},
};

INSTANTIATE_TEST_SUITE_P(LabelCounts, SizingTest, ::testing::ValuesIn(sizing_cases),
                         testing::NameFromWhat{});

// For every count, the share is the whole quotient: the greatest share that all labels together
// keep within the budget.
TEST(ShareOfBudget, IsTheBudgetDividedByTheCountRoundedDown) {
  for (int count = 1; count <= 32767; ++count) {
    const int share = share_of_budget(static_cast<Integer>(count));
    ASSERT_LE(share * count, reference_budget) << count;
    ASSERT_GT((share + 1) * count, reference_budget) << count;
  }
  EXPECT_EQ(failure_raised_by([] { share_of_budget(0); }), failure::overflow);
}

TEST(LabelTableTest, CreatingAgainForgetsTheEarlierRun) {
  reset_run_state();
  scanner.label_count = 2;
  create_label_table();
  label_table.label_name[0] = "START";
  label_table.label_kind[1] = "Code ";
  label_table.definition_line[1] = 7;
  reference_line(2, 3) = 12;

  scanner.label_count = 3;
  create_label_table();
  EXPECT_EQ(label_table.capacity, 3);
  EXPECT_EQ(label_table.refs_per_label, 10000);
  EXPECT_EQ(label_table.label_name[0], "");
  EXPECT_EQ(label_table.label_kind[1], "");
  EXPECT_EQ(label_table.definition_line[1], 0);
  EXPECT_EQ(reference_line(2, 3), 0);
}

TEST(LabelTableTest, ReferencePositionsOfEntriesAreSeparate) {
  reset_run_state();
  scanner.label_count = 10000; // 3 positions each
  create_label_table();
  reference_line(1, 3) = 5;
  reference_line(2, 1) = 6;
  reference_line(10000, 3) = 7;
  EXPECT_EQ(label_table.reference_lines[2], 5);
  EXPECT_EQ(label_table.reference_lines[3], 6);
  EXPECT_EQ(label_table.reference_lines.back(), 7);
  EXPECT_EQ(reference_line(1, 3), 5);
  EXPECT_EQ(reference_line(2, 1), 6);
  EXPECT_EQ(reference_line(1, 2), 0);
}

TEST(LabelTableTest, AReferencePositionOutsideTheTableIsFailure9) {
  reset_run_state();
  scanner.label_count = 10000;
  create_label_table();
  for (const std::pair<int, int> &place :
       {std::pair{0, 1}, std::pair{10001, 1}, std::pair{1, 0}, std::pair{1, 4}}) {
    EXPECT_EQ(failure_raised_by([place] { reference_line(place.first, place.second); }),
              failure::index_out_of_range)
        << "entry " << place.first << " position " << place.second;
  }
}

} // namespace
} // namespace morvane
