#include "crossref/matcher/one_table.h"

#include "crossref/matcher/matcher_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::matching {
namespace {

NameSet set_of(const std::vector<std::string_view> &names) {
  return collect_distinct(names, sorted_order(names));
}

TEST(ClassifyBytesTest, NumbersTheBytesTheNamesHoldInByteOrder) {
  std::array<std::uint16_t, 256> byte_class{};
  EXPECT_EQ(classify_bytes(set_of({"CAB", "A"}), byte_class), 4U);
  EXPECT_EQ(byte_class['A'], 1U);
  EXPECT_EQ(byte_class['B'], 2U);
  EXPECT_EQ(byte_class['C'], 3U);
  EXPECT_EQ(byte_class['D'], 0U) << "a byte no name holds";
  EXPECT_EQ(byte_class[0], 0U) << "the room behind the last name is no name's";
  const std::string every_byte = testing::repeated(256, '\0');
  std::string bytes = every_byte;
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<char>(k);
  EXPECT_EQ(classify_bytes(set_of({bytes}), byte_class), 257U);
  EXPECT_EQ(byte_class[255], 256U);
}

TEST(OneTableTest, IsMadeWhereItsRowsFitTheLimitAndNotOneByteBeyond) {
  const NameSet set = set_of({"AB", "AC", "B"}); // states: start, A, AB, AC, B
  std::array<std::uint16_t, 256> byte_class{};
  const std::uint32_t classes = classify_bytes(set, byte_class); // A, B, C and the rest
  const std::size_t row_bytes = (classes + 1) * sizeof(std::uint32_t);
  EXPECT_EQ(states_of_a_fitting_table(set, classes, 5 * row_bytes), 5U);
  EXPECT_EQ(states_of_a_fitting_table(set, classes, 5 * row_bytes - 1), 0U);
  const OneTable table = one_table_of(set_of({"AB", "AC", "B"}), 5, byte_class, classes);
  EXPECT_EQ(table.rows.size() * sizeof(std::uint32_t), 5 * row_bytes);
  EXPECT_EQ(table.first_output_row, 2 * (classes + 1)) << "the start and A end no name";
}

TEST(OneTableTest, AMatcherTakesTheOneTableWithinItsLimit) {
  const std::vector<std::string_view> names = {"ALPHA", "BETA", "GAMMA"};
  const NameMatcher matcher = build_matcher(names, 4096);
  EXPECT_LE(matcher_bytes(matcher), 4096U + 1024U);
  NameSearch search = start_search(matcher);
  EXPECT_EQ(search.met.size(), 3U) << "room for each distinct name the table meets";
  find_names(matcher, " GAMMA,ALPHABET ", search);
  EXPECT_EQ(testing::sorted(testing::found_of(search)), (std::vector<int>{0, 2}));
}

} // namespace
} // namespace morvane::matching
