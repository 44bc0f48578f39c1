#pragma once

// The names up to `longest_compared_name` bytes, found where they would start: the first bytes of
// the text from a position (at most four, the head) are looked up in a hash table of the names'
// heads (open addressing, linear probing), behind a Bloom-style filter that passes over most
// positions without a probe, and only the names with that head are compared further. A
// position costs a bounded amount whatever the names: a group's comparisons and its chain of
// prefixes stop at `longest_compared_name` bytes.

#include "crossref/matcher/name_set.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::matching {

constexpr std::size_t longest_head = 4;
// Longer names go to the long names' automaton: comparing them at every position where their
// head stands would cost their length each time.
constexpr std::size_t longest_compared_name = 32;

// The tag's fields (see HeadSlot).
constexpr std::uint32_t length_bits = 3;
constexpr std::uint32_t tail_code_bits = 4;
constexpr std::uint32_t number_shift = length_bits + tail_code_bits;

// A slot of the head table, 16 bytes:
//
//   bytes  the head, the first byte in the lowest
//   tag    bits 0-2    the head's length; a tag of 0 marks a free slot
//          bits 3-6    the tail code: for a lone name its bytes after the head plus one, else 0
//          bits 7-31   the number: a lone name's one member, else the group's first distinct name
//   tail   a lone name's bytes after its head, the first in the lowest byte, 0 past its end
//
// A lone name is the only name of its group, given once, with at most eight bytes after its
// head: it is found and reported by its slot alone.
struct HeadSlot {
  std::uint32_t bytes = 0;
  std::uint32_t tag = 0;
  std::uint64_t tail = 0; // the first byte in the lowest byte, 0 past the name's end
};

// The compared names' heads. Names that share their head (a head shorter than four bytes is a
// whole name) form a group, a run in byte order.
struct HeadTable {
  std::vector<HeadSlot> heads; // open addressing, a power of two in size
  // The names of one or two bytes, each a group of its own: per byte the distinct name of that
  // one byte, then per pair of bytes (the first in the lowest byte) that of those two; -1 where
  // there is none. Empty when there are no such names. (20% of workload 4 against a probe of the
  // head table for each.)
  std::vector<std::int32_t> short_names;
  bool has_three_byte_heads = false;
  // Per distinct name of a group of several, the length of the prefix all names of the group
  // share, and the eight bytes after it as a number (see `key_at`): a group is searched by
  // these numbers first (21% of workload 6 against a binary search by the whole names). Only the
  // group's first name's length is read.
  std::vector<std::uint8_t> shared_lengths;
  std::vector<std::uint64_t> group_keys;
  // A Bloom-style filter of the heads of three or four bytes: a bit per hash of such a head,
  // and one per hash of its first three bytes, set for every such head. 2 to the power
  // 32 - `filter_shift` bits.
  std::vector<std::uint64_t> long_head_filter;
  unsigned filter_shift = 32;
};

// Puts the set's names in groups by their heads, each name's next in its chain the longest
// proper prefix in its group, and makes the table of the groups' heads.
HeadTable head_table_of(NameSet &set);

// Reports the set's names that `search`'s text holds.
void find_compared_names(const Search &search, const HeadTable &table);

std::size_t head_table_bytes(const HeadTable &table);

} // namespace morvane::matching
