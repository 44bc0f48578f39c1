#include "listing/mnemonics.h"

#include "support/case_names.h"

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

struct WordCase {
  const char *what;
  std::string_view word;
  bool expected;
};

const WordCase word_cases[] = {
    {"string instruction", "MOVSB", true},
    {"directive", "DB", true},
    {"longest word", "FYL2XP1", true},
    {"include directive", "INCLUDE", true},
    {"two letters", "OR", true},
    {"directive with a letter after", "DBX", false},
    {"instruction with a digit after", "MOVSB1", false},
    {"small letters", "mov", false},
    {"mixed case", "Mov", false},
    {"empty word", "", false},
    {"first letter of a directive", "D", false},
    {"procedure directive is no mnemonic", "PROC", false},
    {"segment end is no mnemonic", "ENDS", false},
    {"longer than the longest word", "FYL2XP1X", false},
    {"include with a letter after", "INCLUDES", false},
    {"a word twice", "LOOPNZLOOPNZ", false},
    {"trailing tab", "MOV\t", false},
    {"leading tab", "\tMOV", false},
};

class MnemonicWordTest : public ::testing::TestWithParam<WordCase> {
protected:
  void SetUp() override { load_mnemonics(); }
};

TEST_P(MnemonicWordTest, IsInTheTableOrNot) {
  EXPECT_EQ(is_mnemonic(GetParam().word), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Words, MnemonicWordTest, ::testing::ValuesIn(word_cases),
                         testing::NameFromWhat{});

} // namespace
} // namespace morvane
