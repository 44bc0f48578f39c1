#include "analysis/version_compare.h"

#include "support/analysed_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::listing_line;

class VersionCompareTest : public testing::AnalysedRunTest {
protected:
  // The keys of a run on a listing of `sources`, numbered from 1.
  VersionKeys keys_of(const std::vector<std::string> &sources, std::string_view name) {
    run_on_sources(sources);
    return version_keys(analyse_listing(), name);
  }

  // Each difference as NAME CHANGE +ADDED -REMOVED, the uses as KIND@LINE.
  static std::vector<std::string> shown(const std::vector<LabelDifference> &differences) {
    std::vector<std::string> lines;
    for (const LabelDifference &difference : differences) {
      std::string line =
          difference.name + " " + std::to_string(static_cast<int>(difference.change));
      for (const UseKey &use : difference.uses_added)
        line += " +" + std::string(use_kind_name(use.kind)) + "@" + std::to_string(use.line);
      for (const UseKey &use : difference.uses_removed)
        line += " -" + std::string(use_kind_name(use.kind)) + "@" + std::to_string(use.line);
      lines.push_back(line);
    }
    return lines;
  }
};

const std::vector<std::string> program = {"MAIN PROC", "CALL READ", "JMP DONE",     "DONE RET",
                                          "MAIN ENDP", "READ PROC", "MOV AX,COUNT", "RET",
                                          "READ ENDP", "COUNT DW 0"};

TEST_F(VersionCompareTest, LinesShiftedByInsertedOnesChangeNothing) {
  const VersionKeys older = keys_of(program, "OLD.LST");
  std::vector<std::string> shifted = {"; two lines", "; inserted"};
  shifted.insert(shifted.end(), program.begin(), program.end());
  shifted.insert(shifted.begin() + 6, "NOP");
  const VersionKeys newer = keys_of(shifted, "NEW.LST");
  EXPECT_TRUE(compare_versions(older, newer).empty());
}

TEST_F(VersionCompareTest, OneCallAddedIsOneUseAdded) {
  const VersionKeys older = keys_of(program, "OLD.LST");
  std::vector<std::string> called = program;
  called.insert(called.begin() + 2, "CALL READ");
  const VersionKeys newer = keys_of(called, "NEW.LST");
  EXPECT_EQ(shown(compare_versions(older, newer)), (std::vector<std::string>{"READ 3 +call@3"}));
}

TEST_F(VersionCompareTest, TellsLabelsAddedRemovedAndOfAnotherKind) {
  const VersionKeys older = keys_of(program, "OLD.LST");
  std::vector<std::string> changed = program;
  changed[3] = "FINISH RET";          // DONE removed, FINISH added
  changed[2] = "JMP FINISH";          // its use with it
  changed[9] = "COUNT EQU 5";         // Data to Equate
  changed[6] = "MOV AX,OFFSET COUNT"; // a use of another kind, on another text
  const VersionKeys newer = keys_of(changed, "NEW.LST");
  const std::vector<LabelDifference> differences = compare_versions(older, newer);
  EXPECT_EQ(shown(differences),
            (std::vector<std::string>{"FINISH 0 +jump@3", "COUNT 2 +address@7 -read@7",
                                      "DONE 1 -jump@3"}));
  EXPECT_EQ(comparison_json(older, newer, {differences[1]}),
            "{\"older\": \"OLD.LST\", \"newer\": \"NEW.LST\", \"labels\": [\n"
            "{\"name\": \"COUNT\", \"change\": \"kind\", \"older_kind\": \"Data\", \"kind\": "
            "\"Equate\", \"uses_added\": [{\"line\": 7, \"kind\": \"address\", \"whole\": true, "
            "\"text\": \"MOV AX,OFFSET COUNT\"}], \"uses_removed\": [{\"line\": 7, \"kind\": "
            "\"read\", \"whole\": true, \"text\": \"MOV AX,COUNT\"}]}\n"
            "]}\n");
}

} // namespace
} // namespace morvane
