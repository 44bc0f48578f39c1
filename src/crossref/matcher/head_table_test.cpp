#include "crossref/matcher/head_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::matching {
namespace {

struct Built {
  std::vector<std::string_view> names;
  NameSet set;
  HeadTable table;
};

Built built(std::vector<std::string_view> names) {
  Built b{names, collect_distinct(names, sorted_order(names)), {}};
  b.table = head_table_of(b.set);
  return b;
}

// The slot of the head that `head` spells, or null.
const HeadSlot *slot_spelling(const HeadTable &table, std::string_view head) {
  std::uint32_t bytes = 0;
  for (std::size_t k = 0; k < head.size(); ++k)
    bytes |= std::uint32_t{static_cast<unsigned char>(head[k])} << (8 * k);
  for (const HeadSlot &slot : table.heads)
    if (slot.tag != 0 && slot.bytes == bytes &&
        (slot.tag & ((1U << length_bits) - 1)) == head.size())
      return &slot;
  return nullptr;
}

std::uint32_t tail_code_of(const HeadSlot &slot) {
  return (slot.tag >> length_bits) & ((1U << tail_code_bits) - 1);
}

TEST(HeadTableTest, ALoneNameIsHeldInItsSlotAndAGroupByItsFirstName) {
  const Built b = built({"WXYZ2", "ABCDEFGH", "WXYZ1", "ABCDEFGHIJKLM"});
  const HeadSlot *lone = slot_spelling(b.table, "ABCD");
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(tail_code_of(*lone), 0U) << "two names share ABCD: a group";
  const Built single = built({"WXYZ2", "ABCDEFGH"});
  const HeadSlot *alone = slot_spelling(single.table, "ABCD");
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(tail_code_of(*alone), 5U) << "four bytes after the head, plus one";
  EXPECT_EQ(alone->tag >> number_shift, 1U) << "its member";
  EXPECT_EQ(alone->tail, 0x48474645U) << "EFGH, the first in the lowest byte";
  const HeadSlot *group = slot_spelling(b.table, "WXYZ");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->tag >> number_shift, 2U) << "the group's first distinct name, WXYZ1";
}

TEST(HeadTableTest, ANameLongerThanEightBytesAfterItsHeadOrGivenTwiceIsAGroup) {
  for (const std::vector<std::string_view> &names :
       {std::vector<std::string_view>{"ABCDEFGHIJKLM"},
        std::vector<std::string_view>{"ABCDE", "ABCDE"}}) {
    const Built b = built(names);
    const HeadSlot *slot = slot_spelling(b.table, "ABCD");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(tail_code_of(*slot), 0U) << names.size();
  }
}

TEST(HeadTableTest, EachNameChainsToItsLongestPrefixInItsGroup) {
  const Built b = built({"ABCDF", "ABC", "ABCDE", "ABCD", "ABCDEF"});
  // In byte order: ABC, ABCD, ABCDE, ABCDEF, ABCDF; ABC has a head of its own.
  const std::vector<std::int32_t> expected = {no_name, no_name, 1, 2, 1};
  for (std::size_t d = 0; d < expected.size(); ++d)
    EXPECT_EQ(b.set.distinct[d].next_in_chain, expected[d]) << text_of(b.set, b.set.distinct[d]);
  EXPECT_EQ(b.set.distinct[1].group_size, 4U);
  EXPECT_EQ(b.table.shared_lengths[1], 4U) << "ABCD and ABCDF share four bytes";
}

TEST(HeadTableTest, NamesOfOneAndTwoBytesAreLookedUpByTheirBytes) {
  const Built b = built({"Q", "XY", "LONGER"});
  ASSERT_EQ(b.table.short_names.size(), 256U + 256U * 256U);
  EXPECT_EQ(b.table.short_names['Q'], 1);
  EXPECT_EQ(b.table.short_names[256 + ('X' | 'Y' << 8)], 2);
  EXPECT_EQ(b.table.short_names['X'], no_name);
  EXPECT_TRUE(built({"LONGER"}).table.short_names.empty());
}

} // namespace
} // namespace morvane::matching
