#include "analysis/analysis_exports.h"

#include "support/analysed_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::listing_line;

class IncludedPartsTest : public testing::AnalysedRunTest {
protected:
  UsesTable table;

  // Each line of the table as INDEX:NUMBER PART, the part by its name ("-" for none).
  std::vector<std::string> origins() const {
    std::vector<std::string> shown;
    for (const AnalysedLine &line : table.lines) {
      const std::string &name = table.parts[line.part].name;
      shown.push_back(std::to_string(line.index) + ":" + std::to_string(line.original_number) +
                      " " +
                      (line.part == 0 ? "main"
                       : name.empty() ? "-"
                                      : name));
    }
    return shown;
  }
};

TEST_F(IncludedPartsTest, AreWhereTheNumbersStartAgainNamedByTheirIncludeLines) {
  run_on({listing_line(1, "MAIN PROC"),                  // 0
          listing_line(2, "INCLUDE DEFS.INC"),           // 1
          listing_line(1, "A EQU 1"),                    // 2
          listing_line(2, "INCLUDE  SUB.INC ; its own"), // 3
          listing_line(1, "B EQU 2"),                    // 4
          listing_line(2, "C EQU 3"),                    // 5
          listing_line(3, "; a comment"),                // 6
          listing_line(4, ""),                           // 7
          listing_line(5, "E EQU 5"),                    // 8
          listing_line(3, "D EQU 4"),                    // 9: the rest of DEFS.INC
          listing_line(4, "F EQU 6"),                    // 10
          listing_line(3, "INCLUDE TINY.INC"),           // 11: the rest of the main listing
          listing_line(1, "T EQU 9"),                    // 12
          listing_line(4, "CALL X"),                     // 13: back, though the numbers rise
          "\fPROG.LST",                                  // 14: a page header
          listing_line(1, "X NOP"),                      // 15: no INCLUDE line before it
          listing_line(2, "MAIN ENDP")});                // 16
  ASSERT_NE(console.find("Re-numbering"), std::string::npos);
  table = find_uses();
  EXPECT_EQ(origins(),
            (std::vector<std::string>{"0:1 main", "1:2 main", "2:1 DEFS.INC", "3:2 DEFS.INC",
                                      "4:1 SUB.INC", "5:2 SUB.INC", "6:3 SUB.INC", "7:4 SUB.INC",
                                      "8:5 SUB.INC", "9:3 DEFS.INC", "10:4 DEFS.INC", "11:3 main",
                                      "12:1 TINY.INC", "13:4 main", "15:1 -", "16:2 -"}));
  ASSERT_EQ(table.parts.size(), 5U);
  EXPECT_EQ(table.parts[2].first_line, 4U);
  EXPECT_EQ(table.parts[2].parent, 1U);
  EXPECT_EQ(table.parts[3].parent, 0U);
  EXPECT_EQ(table.parts[4].parent, 0U);
}

TEST_F(IncludedPartsTest, AreExportedWithTheLinesNumbersBefore) {
  run_on({listing_line(1, "X NOP"), listing_line(2, "INCLUDE A.INC"), listing_line(1, "Y NOP"),
          "\fPROG.LST", listing_line(3, "Z NOP")});
  EXPECT_EQ(line_origins_json(find_uses()),
            "{\"parts\": [{\"name\": \"\", \"first_line\": 0, \"parent\": 0}, "
            "{\"name\": \"A.INC\", \"first_line\": 2, \"parent\": 0}], "
            "\"lines\": [[0,1,0],[1,2,0],[2,1,1],[4,3,0]]}");
}

TEST_F(IncludedPartsTest, AListingNotRenumberedIsOnePartWithItsOwnNumbers) {
  run_on({listing_line(5, "INCLUDE DEFS.INC"), listing_line(7, "X NOP"),
          listing_line("0.4", "Y NOP")});
  table = find_uses();
  EXPECT_EQ(origins(), (std::vector<std::string>{"0:5 main", "1:7 main", "2:0 main"}));
  EXPECT_EQ(table.parts.size(), 1U);
}

} // namespace
} // namespace morvane
