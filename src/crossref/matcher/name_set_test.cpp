#include "crossref/matcher/name_set.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::matching {
namespace {

struct OrderCase {
  const char *what;
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> order;
};

class SortedOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SortedOrderTest, PutsTheNamesInByteOrderEqualNamesAscending) {
  const OrderCase &c = GetParam();
  EXPECT_EQ(sorted_order(c.names), c.order);
}

const std::string many_sharing_eight = [] {
  std::string names;
  for (char last = 'T'; last >= 'A'; --last)
    names += std::string("LOOP_ITE") + last + ' ';
  return names;
}();

// Names from a text of names each followed by a blank.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t blank = text.find(' '); blank != std::string_view::npos;
       blank = text.find(' ')) {
    words.push_back(text.substr(0, blank));
    text.remove_prefix(blank + 1);
  }
  return words;
}

// The numbers 0 to count - 1 backwards.
std::vector<std::uint32_t> backwards(std::uint32_t count) {
  std::vector<std::uint32_t> numbers(count);
  for (std::uint32_t k = 0; k < count; ++k)
    numbers[k] = count - 1 - k;
  return numbers;
}

const OrderCase order_cases[] = {
    {"no names", {}, {}},
    {"empty names are left out", {"", "B", "", "A"}, {3, 1}},
    {"equal names ascending", {"B", "A", "B", "A"}, {1, 3, 0, 2}},
    {"a prefix before its longer names", {"ABC", "AB", "ABD", "A"}, {3, 1, 0, 2}},
    {"bytes above 127 after the others", {"\xC4", "Z", "\x80"}, {1, 2, 0}},
    {"a zero byte before every other", {std::string_view("A\0", 2), "A", "A\x01"}, {1, 0, 2}},
    {"names that differ past eight bytes", {"ABCDEFGHJ", "ABCDEFGHI", "ABCDEFGH"}, {2, 1, 0}},
    {"a short run sharing eight bytes", words_of("LOOP_ITEM LOOP_ITEB LOOP_ITEA "), {2, 1, 0}},
    {"a long run sharing eight bytes", words_of(many_sharing_eight), backwards(20)},
};

INSTANTIATE_TEST_SUITE_P(Names, SortedOrderTest, ::testing::ValuesIn(order_cases),
                         testing::NameFromWhat{});

TEST(CollectDistinctTest, KeepsEachDistinctNameOnceWithItsMembers) {
  const std::vector<std::string_view> names = {"B", "A", "B", "C", "B"};
  const NameSet set = collect_distinct(names, sorted_order(names));
  ASSERT_EQ(distinct_count(set), 3U);
  EXPECT_EQ(text_of(set, set.distinct[1]), "B");
  EXPECT_EQ(set.distinct[1].lead_member, 0U);
  const std::vector<std::uint32_t> members(set.members.begin() + set.distinct[1].first_member,
                                           set.members.begin() + set.distinct[2].first_member);
  EXPECT_EQ(members, (std::vector<std::uint32_t>{0, 2, 4}));
  EXPECT_EQ(set.distinct[3].first_member, 5U) << "the entry after the last ends the members";
}

TEST(CollectDistinctTest, ASetWithoutItsBytesHoldsOnlyTheRoomBehindTheLast) {
  const std::vector<std::string_view> names = {std::string_view("LONG", 4), "NAME"};
  const NameSet set = collect_distinct(names, sorted_order(names), NameBytes::left_out);
  EXPECT_EQ(distinct_count(set), 2U);
  EXPECT_EQ(set.name_bytes.size(), word_bytes);
  EXPECT_EQ(set.distinct[1].length, 4U);
}

TEST(CommonLengthTest, CountsTheSharedPrefixWordsAndBytesAlike) {
  const std::string a = "ABCDEFGHIJKLMNOPQ";
  for (std::size_t length = 0; length <= a.size(); ++length) {
    std::string b = a;
    if (length < b.size())
      b[length] = '*';
    EXPECT_EQ(common_length(a, b), length);
    EXPECT_EQ(common_length(a.substr(0, length), a), length);
  }
}

} // namespace
} // namespace morvane::matching
