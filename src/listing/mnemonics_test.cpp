/*
 * Checks the word table's order and its hashed lookup. The lookup is compared with a plain walk
 * over `mnemonic_table.words` for each entry and for near misses built from it, then with a list
 * of literal answers that does not depend on that walk.
 */
#include "listing/mnemonics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace morvane {
namespace {

// The plain lookup that the fast one must agree with: the entries in their order.
bool found_in_order(std::string_view word) {
  for (const std::string_view entry : mnemonic_table.words)
    if (entry == word)
      return true;
  return false;
}

class MnemonicsTest : public ::testing::Test {
protected:
  void SetUp() override { load_mnemonics(); }
};

TEST_F(MnemonicsTest, TableHoldsTheWordsInTheirOrder) {
  ASSERT_EQ(mnemonic_table.words.size(), 261u);
  const std::set<std::string_view> distinct(mnemonic_table.words.begin(),
                                            mnemonic_table.words.end());
  // A set drops repeats, so a smaller size means a duplicate.
  EXPECT_EQ(distinct.size(), 261u) << "a word occurs twice";
  // Entry numbers count from 1, array indexes from 0; the entries checked are the first and last
  // of each group of words.
  EXPECT_EQ(mnemonic_table.words[1 - 1], "AAA");
  EXPECT_EQ(mnemonic_table.words[180 - 1], "SHRW");
  EXPECT_EQ(mnemonic_table.words[181 - 1], "DB");
  EXPECT_EQ(mnemonic_table.words[185 - 1], "INCLUDE");
  EXPECT_EQ(mnemonic_table.words[186 - 1], "FADD");
  EXPECT_EQ(mnemonic_table.words[261 - 1], "FSTSW");
}

TEST_F(MnemonicsTest, LookupAgreesWithTheInOrderComparison) {
  for (const std::string_view entry : mnemonic_table.words) {
    const std::string word(entry);
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    // Some variants are words themselves, as "MOVSB" without its last letter is "MOVS", so the
    // expected answer comes from the walk. A zero byte after "DB" changes nothing in the key but
    // the length, 3 instead of 2.
    const std::string variants[] = {
        word,
        lower,
        word + "X",
        word + "1",
        word.substr(1),
        "X" + word,
        word + " ",
        " " + word,
        word + std::string(1, '\0'),
        word.substr(0, word.size() - 1),
        std::string(1, '\0') + word,
    };
    for (const std::string &variant : variants)
      EXPECT_EQ(is_mnemonic(variant), found_in_order(variant)) << '[' << variant << ']';
  }
}

TEST_F(MnemonicsTest, WordsThatAreAndAreNotInTheTable) {
  struct Case {
    std::string_view word;
    bool expected;
  };
  // "D" and "FYL2XP1X" lie just outside the accepted lengths of 2 to 7.
  const Case cases[] = {
      {"MOVSB", true},  {"DB", true},        {"FYL2XP1", true},   {"INCLUDE", true},
      {"OR", true},     {"DBX", false},      {"MOVSB1", false},   {"mov", false},
      {"Mov", false},   {"", false},         {"D", false},        {"PROC", false},
      {"ENDS", false},  {"FYL2XP1X", false}, {"INCLUDES", false}, {"LOOPNZLOOPNZ", false},
      {"MOV\t", false}, {"\tMOV", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(is_mnemonic(c.word), c.expected) << '[' << c.word << ']';
}

} // namespace
} // namespace morvane
