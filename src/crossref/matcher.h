#pragma once

// Finding many names at once in a text. Each name is looked for where it would start: the
// first bytes of the text from a position (at most four, the head) are looked up in a hash
// table of the names' heads, and only the names with that head are compared further. A filter
// of a few bits per head passes over most positions without a probe. The tables are sized by
// the names and kept together, small enough to stay in the cache.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::size_t longest_head = 4;

// A slot of the head table: the head's bytes (the first in the lowest byte) and, in `tag`, the
// first distinct name of its group times 8 plus the head's length; a tag of 0 marks a free slot.
struct HeadSlot {
  std::uint32_t bytes = 0;
  std::uint32_t tag = 0;
};

// A distinct name: its bytes in `name_bytes`, the names given equal to it (`members` from
// `first_member` up to the next distinct name's, the first of them also in `lead_member`), the
// number of distinct names in its group from it on, and the longest name of its group that is a
// proper prefix of it, or -1.
struct DistinctName {
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t first_member;
  std::uint32_t lead_member;
  std::uint32_t group_size;
  std::int32_t shorter_prefix;
};

struct NameMatcher {
  // In byte order of the names; one more entry at the end holds where the members end. Names
  // that share their head (a head shorter than four bytes is a whole name) form a group, a run
  // in this order.
  std::vector<DistinctName> distinct;
  std::vector<char> name_bytes;
  std::vector<std::uint32_t> members; // given numbers, ascending within each distinct name
  std::vector<HeadSlot> heads;        // open addressing, a power of two in size
  // Per byte: bit h - 1 is set when a head of h bytes begins with that byte.
  std::array<std::uint8_t, 256> head_lengths{};
  bool has_short_heads = false;
  bool has_three_byte_heads = false;
  // A bit per hash of a head of three or four bytes, set for every such head. 2 to the power
  // 32 - `filter_shift` bits.
  std::vector<std::uint64_t> long_head_filter;
  unsigned filter_shift = 32;
};

// Builds the matcher of `names` (name i is reported as i). A name may occur more than once; an
// empty name, which stands in every text, is never reported.
NameMatcher build_matcher(const std::vector<std::string_view> &names);

// Marks in `found` the names that occur in `text`: each one once, appended to `found` the first
// time it is seen while `stamp[name]` differs from `text_stamp`, which is then stored there.
// The names equal to one another are appended together, in ascending order. `stamp` has one
// slot per name.
void find_names(const NameMatcher &matcher, std::string_view text, std::uint32_t text_stamp,
                std::vector<std::uint32_t> &stamp, std::vector<int> &found);

} // namespace morvane
