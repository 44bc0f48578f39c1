#pragma once

// Finding many names at once in a text. Each name is looked for where it would start: the
// first bytes of the text from a position (at most four, the head) are looked up in a hash
// table of the names' heads, and only the names with that head are compared further. The
// tables are sized by the names, small enough to stay in the cache.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::size_t longest_head = 4;

// A slot of the head table: the head's bytes (the first in the lowest byte) and, in `tag`, its
// group number times 8 plus its length; a tag of 0 marks a free slot.
struct HeadSlot {
  std::uint32_t bytes = 0;
  std::uint32_t tag = 0;
};

struct NameMatcher {
  // The distinct names in byte order; distinct name d stands for the names given as
  // `members[first_member[d]]` up to `members[first_member[d + 1]]`, in ascending order.
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> first_member;
  std::vector<std::uint32_t> members;
  // Head groups: the distinct names that share their head, a run in byte order from
  // `group_first[g]` to `group_first[g + 1]`. A head shorter than four bytes is a whole name.
  std::vector<std::uint32_t> group_first;
  // Per distinct name: the longest name of its group that is a proper prefix of it, or -1.
  std::vector<std::int32_t> shorter_prefix;
  std::vector<HeadSlot> heads; // open addressing, a power of two in size
  // Per byte: bit h - 1 is set when a head of h bytes, one or two, begins with that byte.
  std::array<std::uint8_t, 256> short_heads{};
  bool has_short_heads = false;
  // A bit per hash of a head of three or four bytes, set for every such head: most positions
  // of a text are passed over on clear bits, without a probe. 2 to the power
  // 32 - `filter_shift` bits.
  std::vector<std::uint64_t> long_head_filter;
  unsigned filter_shift = 32;
  bool has_three_byte_heads = false;
};

// Builds the matcher of `names` (name i is reported as i). Names must be non-empty; a name may
// occur more than once.
NameMatcher build_matcher(const std::vector<std::string_view> &names);

// Marks in `found` the names that occur in `text`: each one once, appended to `found` the first
// time it is seen while `stamp[name]` differs from `text_stamp`, which is then stored there.
// The names equal to one another are appended together, in ascending order. `stamp` has one
// slot per name.
void find_names(const NameMatcher &matcher, std::string_view text, std::uint32_t text_stamp,
                std::vector<std::uint32_t> &stamp, std::vector<int> &found);

} // namespace morvane
