#include "crossref/matcher/long_names.h"

#include "crossref/matcher/matcher_test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace morvane {
namespace {

using namespace testing;

// 3,000 names A^4 ... A^3003 in lines of 32,000 "A": a head shared by every name, and names
// that stand at every position. Each line finds them all. The matcher holds the names' bytes
// and little more: the long names share one path of states.
TEST(LongNamesTest, NamesOfOneLetterRepeatedAreAllFoundInALongRun) {
  std::vector<std::string> owned;
  std::size_t name_bytes = 0;
  for (std::size_t length = 4; length <= 3003; ++length) {
    owned.push_back(repeated(length, 'A'));
    name_bytes += length;
  }
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  for (const std::size_t table_limit : table_limits) {
    SCOPED_TRACE(kind_of(table_limit));
    const NameMatcher matcher = build_matcher(names, table_limit);
    EXPECT_LT(matcher_bytes(matcher), 2 * name_bytes);
    NameSearch search = start_search(matcher);
    const std::string text = " " + repeated(32000, 'A') + " ";
    for (int line = 0; line < 3; ++line) {
      find_names(matcher, text, search);
      EXPECT_EQ(found_names(search).size(), names.size());
    }
    find_names(matcher, " " + repeated(100, 'A') + " ", search);
    EXPECT_EQ(sorted(found_of(search)), plainly_found(names, repeated(100, 'A')));
  }
}

// The hostile shape: distinct names of hundreds of random letters share nothing past their
// first bytes, so their trie has a state for nearly every byte. The matcher stays within 8
// bytes a byte of names.
TEST(LongNamesTest, DistinctLongNamesTakeAtMostEightBytesAByte) {
  const std::vector<std::string> owned =
      distinct_names(300, 300, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 3);
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  EXPECT_LE(matcher_bytes(build_matcher(names)), 8 * bytes_of_names(owned));
  for (const std::size_t table_limit : table_limits) {
    SCOPED_TRACE(kind_of(table_limit));
    expect_agreement_on_pasted_texts(owned, table_limit);
  }
}

// Names of 40 bytes of A with at most one B, and long names of A and B whose every 40 bytes are
// one of them: nearly every state of the long names' paths ends a name, and has an output.
TEST(LongNamesTest, NamesEndingAtNearlyEveryStateTakeAtMostEightBytesAByte) {
  std::vector<std::string> owned;
  constexpr std::size_t window = 40;
  for (std::size_t b = 0; b <= window; ++b) {
    owned.push_back(repeated(window, 'A'));
    if (b < window)
      owned.back()[b] = 'B';
  }
  std::mt19937 random(9);
  std::set<std::string> long_names;
  while (long_names.size() < 300) {
    std::string name = repeated(400, 'A');
    for (std::size_t at = std::uniform_int_distribution<std::size_t>(0, window)(random);
         at < name.size(); at += window + std::uniform_int_distribution<std::size_t>(0, 9)(random))
      name[at] = 'B';
    long_names.insert(name);
  }
  owned.insert(owned.end(), long_names.begin(), long_names.end());
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  EXPECT_LE(matcher_bytes(build_matcher(names, 0)), 8 * bytes_of_names(owned));
  expect_agreement_on_pasted_texts(owned, 0);
}

// Past 65,535 distinct long names their outputs take 32 bits: names of 33 bytes that differ in
// their last four.
TEST(LongNamesTest, MoreDistinctNamesThanSixteenBitsNumberAreAllFound) {
  std::vector<std::string> owned;
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t number = 0; owned.size() < 65'600; ++number) {
    std::string name = repeated(29, 'L');
    for (std::size_t place = 0, rest = number; place < 4; ++place, rest /= digits.size())
      name += digits[rest % digits.size()];
    owned.push_back(name);
  }
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  const NameMatcher matcher = build_matcher(names, 0);
  NameSearch search = start_search(matcher);
  const std::string text = " " + owned[0] + "," + owned[65'599] + "+" + owned[40'000] + "L ";
  find_names(matcher, text, search);
  EXPECT_EQ(sorted(found_of(search)), (std::vector<int>{0, 40'000, 65'599}));
}

} // namespace
} // namespace morvane
