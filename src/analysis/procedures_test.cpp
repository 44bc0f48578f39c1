#include "analysis/procedures.h"

#include "support/analysed_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::listing_line;

class ProceduresTest : public testing::AnalysedRunTest {
protected:
  UsesTable uses;
  ProcedureTable table;

  void analyse(const std::vector<std::string> &sources) {
    run_on_sources(sources);
    uses = find_uses();
    table = find_procedures(uses);
  }

  std::string name_of(std::uint32_t procedure) const {
    if (procedure == 0)
      return "-";
    return uses.labels[table.procedures[procedure - 1].entry - 1].name;
  }

  // Each procedure as NAME FIRST-LAST, line indexes.
  std::vector<std::string> procedures() const {
    std::vector<std::string> shown;
    for (std::uint32_t p = 1; p <= table.procedures.size(); ++p)
      shown.push_back(name_of(p) + " " + std::to_string(table.procedures[p - 1].first_line) + "-" +
                      std::to_string(table.procedures[p - 1].last_line));
    return shown;
  }

  // Each call as LINE CALLER>CALLEE (LABEL).
  std::vector<std::string> calls() const {
    std::vector<std::string> shown;
    for (const Call &call : table.calls)
      shown.push_back(std::to_string(call.line_index) + " " + name_of(call.caller) + ">" +
                      name_of(call.callee) + " (" + uses.labels[call.label - 1].name + ")");
    return shown;
  }

  std::string procedure_of(std::string_view label) const {
    for (std::size_t k = 0; k < uses.labels.size(); ++k)
      if (uses.labels[k].name == label)
        return name_of(table.label_procedure[k]);
    return "no label " + std::string(label);
  }
};

TEST_F(ProceduresTest, FindsNestedCallsAndTheProcedureOfEachCodeLabel) {
  analyse({
      "MAIN PROC NEAR", // 0
      "CALL READ",      // 1
      "CALL INNER",     // 2: a label of WRITE
      "MAIN ENDP",      // 3
      "READ PROC",      // 4
      "CALL WRITE",     // 5
      "CALL READ",      // 6: calls itself
      "CALL WRITER",    // 7: part of a longer name, no call of WRITE
      "READ ENDP",      // 8
      "WRITE PROC",     // 9
      "INNER NOP",      // 10
      "COUNT DW 0",     // 11: data belongs to no procedure
      "RET",            // 12
      "WRITE ENDP",     // 13
      "CALL WRITE",     // 14: outside every procedure
      "TOP CALL TOP",   // 15: a label outside every procedure
      "OUTER PROC",     // 16
      "NESTED PROC",    // 17
      "NESTED ENDP",    // 18
      "X NOP",          // 19
      "OUTER ENDP",     // 20
      "OPEN PROC",      // 21: never closed
      "CALL MAIN",      // 22
  });
  EXPECT_EQ(procedures(), (std::vector<std::string>{"MAIN 0-3", "READ 4-8", "WRITE 9-13",
                                                    "OUTER 16-20", "NESTED 17-18", "OPEN 21-23"}));
  EXPECT_EQ(calls(), (std::vector<std::string>{"1 MAIN>READ (READ)", "2 MAIN>WRITE (INNER)",
                                               "5 READ>WRITE (WRITE)", "6 READ>READ (READ)",
                                               "14 ->WRITE (WRITE)", "15 ->- (TOP)",
                                               "22 OPEN>MAIN (MAIN)"}));
  EXPECT_EQ(procedure_of("INNER"), "WRITE");
  EXPECT_EQ(procedure_of("COUNT"), "-");
  EXPECT_EQ(procedure_of("TOP"), "-");
  EXPECT_EQ(procedure_of("X"), "OUTER");
  EXPECT_EQ(procedure_of("NESTED"), "NESTED");
  EXPECT_EQ(table.line_procedure[line_position(uses, 18)], 5U);
  EXPECT_EQ(table.line_procedure[line_position(uses, 19)], 4U);
  EXPECT_EQ(table.line_procedure[line_position(uses, 15)], 0U);
  EXPECT_EQ(uses.labels[table.procedures[0].end_entry - 1].line_index, 3U);
  EXPECT_EQ(table.procedures[5].end_entry, 0U);
}

TEST_F(ProceduresTest, AnInnerProcedureLeftOpenEndsWithTheOneAroundIt) {
  analyse({"OUTER PROC", "INNER PROC", "X NOP", "OUTER ENDP", "Y NOP", "INNER ENDP"});
  EXPECT_EQ(procedures(), (std::vector<std::string>{"OUTER 0-3", "INNER 1-3"}));
  EXPECT_EQ(procedure_of("X"), "INNER");
  EXPECT_EQ(procedure_of("Y"), "-");
}

} // namespace
} // namespace morvane
