#include "analysis/dead_code.h"

#include "support/analysed_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::listing_line;

class DeadCodeTest : public testing::AnalysedRunTest {
protected:
  UsesTable uses;
  DeadCode dead;

  void analyse(const std::vector<std::string> &sources) {
    run_on_sources(sources);
    uses = find_uses();
    dead = find_dead_code(uses, find_procedures(uses));
  }

  // The names of the labels marked in `marks`, each once, in listing order.
  std::vector<std::string> marked(const std::vector<bool> &marks) const {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < marks.size(); ++k)
      if (marks[k] && (names.empty() || names.back() != uses.labels[k].name))
        names.push_back(uses.labels[k].name);
    return names;
  }
};

TEST_F(DeadCodeTest, FollowsTheCodeFromTheEndLinesLabelToAFixedPoint) {
  analyse({
      "CODE SEGMENT",          // 0: a directive, outside every unit
      "ORG 100H",              // 1
      "START JMP INIT",        // 2: named by END
      "TABLE DW ONE,TWO",      // 3: a jump table
      "INIT CALL MAIN",        // 4
      "INT 20H",               // 5
      "MAIN PROC NEAR",        // 6
      "CALL HELPER",           // 7
      "LOOP1 DEC CX",          // 8
      "JNZ LOOP1",             // 9
      "RET",                   // 10
      "MAIN ENDP",             // 11
      "HELPER PROC",           // 12
      "RET",                   // 13
      "HELPER ENDP",           // 14
      "DEADP PROC",            // 15: called only by DEADQ, which only it calls
      "CALL DEADQ",            // 16
      "MOV DX,OFFSET HANDLER", // 17: an address taken, even in dead code
      "RET",                   // 18
      "DEADP ENDP",            // 19
      "DEADQ PROC",            // 20
      "CALL DEADP",            // 21
      "RET",                   // 22
      "DEADQ ENDP",            // 23
      "ONE PROC",              // 24: in the table
      "CALL INNER",            // 25
      "RET",                   // 26
      "ONE ENDP",              // 27
      "INNER PROC",            // 28
      "RET",                   // 29
      "INNER ENDP",            // 30
      "HANDLER PROC",          // 31
      "IRET",                  // 32
      "HANDLER ENDP",          // 33
      "TWO ; in the table",    // 34: alone but for a comment
      "RET",                   // 35
      "ORPHAN NOP",            // 36: after a return, named only below
      "FALLS NOP",             // 37: what ORPHAN runs on into
      "JMP ORPHAN",            // 38
      "AFTER NOP",             // 39: after a jump, named nowhere
      "CODE ENDS",             // 40
      "END START",             // 41
  });
  EXPECT_EQ(marked(dead.dead),
            (std::vector<std::string>{"DEADP", "DEADQ", "ORPHAN", "FALLS", "AFTER"}));
  EXPECT_EQ(marked(dead.unused),
            (std::vector<std::string>{"CODE", "ORG", "TABLE", "FALLS", "AFTER", "CODE"}));
}

TEST_F(DeadCodeTest, WithoutAnEndLineTheFirstLineOfCodeIsTheRoot) {
  analyse({"DATA DB 0", "MOV AX,1", "L1 DEC AX", "JNZ L1", "RET", "L2 NOP"});
  EXPECT_EQ(marked(dead.dead), (std::vector<std::string>{"L2"}));
  analyse({"L0 MOV AX,1", "RET", "L2 NOP", "L3 NOP"});
  EXPECT_EQ(marked(dead.dead), (std::vector<std::string>{"L2", "L3"}));
}

TEST_F(DeadCodeTest, AWordAloneThatNoLineNamesIsNoLabelOfCode) {
  analyse({"L0 MOV AX,1", "JMP L1", "ENDIF", "L1 NOP", "RET", "PAGE", "L2 NOP"});
  EXPECT_EQ(marked(dead.dead), (std::vector<std::string>{"L2"}));
  EXPECT_EQ(marked(dead.unused), (std::vector<std::string>{"L0", "ENDIF", "PAGE", "L2"}));
}

TEST_F(DeadCodeTest, AnEndLineThatNamesNoLabelLeavesTheFirstLineOfCodeTheRoot) {
  analyse({"L0 MOV AX,1", "RET", "L2 NOP", "END"});
  EXPECT_EQ(marked(dead.dead), (std::vector<std::string>{"L2"}));
}

TEST_F(DeadCodeTest, AProcedureCalledByPartOfALongerNameIsDead) {
  analyse({"MAIN PROC", "CALL READER", "RET", "MAIN ENDP", "READ PROC", "RET", "READ ENDP",
           "READER PROC", "RET", "READER ENDP", "END MAIN"});
  EXPECT_EQ(marked(dead.dead), (std::vector<std::string>{"READ"}));
  EXPECT_TRUE(marked(dead.unused).empty());
}

} // namespace
} // namespace morvane
