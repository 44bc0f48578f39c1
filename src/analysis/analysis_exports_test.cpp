#include "analysis/analysis_exports.h"

#include "support/analysed_runs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

using testing::listing_line;

class AnalysisExportsTest : public testing::AnalysedRunTest {};

TEST_F(AnalysisExportsTest, GiveTheUsesAsRowsAndTheLabelsAsJson) {
  run_on({listing_line(1, "MAIN PROC NEAR"), listing_line(2, "MSG\x84 DB '\"'"),
          listing_line(3, "CALL MAIN"), listing_line(4, "EXIT"), listing_line(5, "MAIN ENDP")});
  ASSERT_EQ(morvane_find_uses(), 1U);
  // The bytes the page reads: line index 2, entry 1, column 28, length 4, a call, whole, in the
  // report.
  const unsigned char row[16] = {2, 0, 0, 0, 1, 0, 0, 0, 28, 0, 4, 0, 0, 1, 1, 0};
  EXPECT_EQ(std::memcmp(morvane_uses(), row, sizeof row), 0);
  EXPECT_EQ(std::string(morvane_analysed_labels_json()),
            "{\"labels\": ["
            "{\"name\": \"MAIN\", \"kind\": \"Procedure\", \"line\": 1, \"index\": 0, "
            "\"in_report\": true, \"name_entry\": 1}, "
            "{\"name\": \"MSG\\u0084\", \"kind\": \"Data\", \"line\": 2, \"index\": 1, "
            "\"in_report\": true, \"name_entry\": 2}, "
            "{\"name\": \"EXIT\", \"kind\": \"\", \"line\": 4, \"index\": 3, \"in_report\": "
            "true, \"name_entry\": 3}, "
            "{\"name\": \"MAIN\", \"kind\": \"Code\", \"line\": 5, \"index\": 4, \"in_report\": "
            "true, \"name_entry\": 1}]}");
  EXPECT_TRUE(
      std::string(morvane_cross_reference_json()).starts_with("{\"listing\": \"PROG.LST\""));
  EXPECT_TRUE(std::string(morvane_cross_reference_csv()).starts_with("name,kind,line,"));
  morvane_keep_as_older();
  EXPECT_EQ(std::string(morvane_comparison_json()),
            "{\"older\": \"PROG.LST\", \"newer\": \"PROG.LST\", \"labels\": []}\n");
}

} // namespace
} // namespace morvane
