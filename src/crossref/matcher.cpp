#include "crossref/matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

namespace morvane {

// The matcher finds a name where it would start: the first bytes of the text from a position
// (at most four, the head) are looked up in a hash table of the names' heads, and only the
// names with that head are compared further. A filter of a few bits per head passes over most
// positions without a probe. Names longer than `longest_compared_name` are left to an
// automaton that reads each byte of the text once, so that no name, however long and however
// many share its head, makes a position cost more than a bounded amount.

namespace {

constexpr std::size_t longest_head = 4;
// Longer names go to the automaton: comparing them at every position where their head stands
// would cost their length each time.
constexpr std::size_t longest_compared_name = 32;

// A distinct name: its bytes in its set's `name_bytes`, the names given equal to it (`members`
// from `first_member` up to the next distinct name's, the first of them also in `lead_member`),
// the number of distinct names in its head group from it on, and the next name of its chain,
// or -1: a name that every text holding this one holds too, found with it (for the compared
// names the longest proper prefix in its group, for the automaton's the longest proper suffix).
struct DistinctName {
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t first_member;
  std::uint32_t lead_member;
  std::uint32_t group_size;
  std::int32_t next_in_chain;
};

// Names in byte order; one more entry at the end of `distinct` holds where the members end.
struct NameSet {
  std::vector<DistinctName> distinct;
  std::vector<char> name_bytes;
  std::vector<std::uint32_t> members; // given numbers, ascending within each distinct name
};

// A slot of the head table: the head's bytes (the first in the lowest byte), a tag, and the bytes
// after the head of a lone name. The tag holds the head's length in its low bits (a tag of 0
// marks a free slot), above it the code of the bytes after the head, and above that a number:
// for a lone name (the only name of its group, given once, at most eight bytes after its head)
// a code of their count plus one and the number of its one member, so that it is found and
// reported by its slot alone; else a code of 0 and the first distinct name of the group.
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
  // there is none. Empty when there are no such names. (20% of the short-name benchmark against
  // a probe of the head table for each.)
  std::vector<std::int32_t> short_names;
  bool has_three_byte_heads = false;
  // Per distinct name of a group of several, the length of the prefix all names of the group
  // share, and the eight bytes after it as a number (see `key_at`): a group is searched by
  // these numbers first (21% of the shared-prefix benchmark against a binary search by the
  // whole names). Only the group's first name's length is read.
  std::vector<std::uint8_t> shared_lengths;
  std::vector<std::uint64_t> group_keys;
  // A bit per hash of a head of three or four bytes, and one per hash of the first three bytes
  // of such a head, set for every such head. 2 to the power 32 - `filter_shift` bits.
  std::vector<std::uint64_t> long_head_filter;
  unsigned filter_shift = 32;
};

// An edge of the long names' trie other than a state's first child: from `from` to `to`, on the
// byte that leads to `to`. A `to` of 0 marks a free slot: the start is no state's child.
struct BranchEdge {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// The names too long to compare, as an Aho-Corasick automaton: a trie of the names with failure
// links (a state's fallback is the state of the longest proper suffix of its path that is a path
// too) and, per state, the longest distinct name its path ends in, its output. The states are
// numbered in the trie's preorder: in byte order each name goes on from the path of the name
// before it where the two part, so the states a name adds are consecutive and a state's first
// child, where it has one, is the state after it. Only the other edges, at most one a name, are
// kept apart. The outputs are kept for the states that have one, found by a rank directory (a
// count of the states with an output before each word of their bits), since most states of
// names of 33 to 100 bytes have none. A state takes 5.2 bytes and 2 more if it has an output:
//
//   links[state]         bit 31     the next state is its first child
//                        bit 30     it has other children, in `branch_edges`
//                        bits 0-29  its fallback
//   bytes[state]         the byte that leads to it
//   output_bits[w]       bit k: state 64 w + k has an output
//   outputs_before[w]    the states with an output before state 64 w
//   outputs[rank]        the output of the rank-th state with one (16 bits while the distinct
//                        names are fewer than 65,536, which a listing's are, else 32)
//
// With a table of edges and an output for every state, it took 67 to 88 bytes a byte of names.
struct LongNameAutomaton {
  NameSet names; // records and members: the trie holds the bytes
  std::vector<std::uint32_t> links;
  std::vector<unsigned char> bytes;
  std::vector<std::uint64_t> output_bits;
  std::vector<std::uint32_t> outputs_before;
  std::vector<std::uint16_t> narrow_outputs;
  std::vector<std::uint32_t> wide_outputs;
  std::array<std::uint32_t, 256> start_edges{}; // the start's children, 0 where none
  std::vector<BranchEdge> branch_edges;         // open addressing, a power of two in size
};

// Every name in one automaton held as one table, where that table is small: a row per state, a
// column per class of bytes (class 0 the bytes that no name holds), each entry the first entry of
// the row of the state that a byte of that class leads to, and after the columns the longest
// distinct name that the state's path ends in. The rows of the states that end a name come last,
// so that one comparison per byte of the text tells whether a name ends there. Empty when the
// table would be too large; the head table and the long names' automaton are used then.
struct DenseAutomaton {
  NameSet names;
  std::array<std::uint16_t, 256> byte_class{}; // 257 classes where names hold every byte
  std::uint32_t output_column = 0;             // the number of classes
  std::uint32_t first_output_row = 0;
  std::vector<std::uint32_t> rows;
};

} // namespace

struct MatcherTables {
  DenseAutomaton dense;
  NameSet compared;
  HeadTable head;
  LongNameAutomaton automaton;
};

namespace {

constexpr std::int32_t no_name = -1;
constexpr std::uint32_t length_bits = 3; // the head length in the low bits of a slot's tag
constexpr std::uint32_t tail_code_bits = 4;
constexpr std::uint32_t number_shift = length_bits + tail_code_bits;
constexpr std::size_t longest_tail = 8;
constexpr std::size_t three_bytes = 3;
constexpr std::size_t filter_word_bits = 64;
constexpr std::size_t word_bytes = sizeof(std::uint64_t);
constexpr std::size_t one_byte_names = 256;
constexpr std::size_t two_byte_names = 256 * 256;

unsigned char byte_at(std::string_view text, std::size_t offset) {
  return static_cast<unsigned char>(text[offset]);
}

// Four bytes from `bytes` as one number, the first in the lowest byte.
std::uint32_t four_bytes_at(const unsigned char *bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

const unsigned char *bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char *>(text.data());
}

// Up to four bytes of `text` from `offset` as one number, the first in the lowest byte; bytes
// past the end count as 0.
std::uint32_t head_bytes(std::string_view text, std::size_t offset) {
  if (text.size() - offset >= longest_head)
    return four_bytes_at(bytes_of(text) + offset);
  std::uint32_t bytes = 0;
  for (std::size_t k = 0; offset + k < text.size(); ++k)
    bytes |= std::uint32_t{byte_at(text, offset + k)} << (8 * k);
  return bytes;
}

// The first `length` bytes of a number made by head_bytes.
std::uint32_t first_bytes(std::uint32_t bytes, std::size_t length) {
  return length >= longest_head ? bytes : bytes & ((std::uint32_t{1} << (8 * length)) - 1);
}

std::size_t head_length(std::string_view name) {
  return std::min(longest_head, name.size());
}

// Eight bytes at a time while both have eight to compare: names are short, and the trie and
// the groups are made from the common lengths of neighbours in byte order (workload 6: 29.17 M
// instructions a run before, 28.54 M after).
std::size_t common_length(std::string_view a, std::string_view b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; shorter - k >= sizeof(std::uint64_t); k += sizeof(std::uint64_t)) {
      std::uint64_t a_word = 0;
      std::uint64_t b_word = 0;
      std::memcpy(&a_word, a.data() + k, sizeof a_word);
      std::memcpy(&b_word, b.data() + k, sizeof b_word);
      if (const std::uint64_t differs = a_word ^ b_word; differs != 0)
        return k + static_cast<std::size_t>(std::countr_zero(differs)) / 8;
    }
  }
  while (k < shorter && a[k] == b[k])
    ++k;
  return k;
}

std::string_view text_of(const NameSet &set, const DistinctName &name) {
  return {set.name_bytes.data() + name.offset, name.length};
}

// ---- The head table and its filter

std::size_t slot_of(std::uint32_t bytes, std::size_t length, std::size_t slot_mask) {
  const std::uint64_t key = (std::uint64_t{bytes} << length_bits) | length;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & slot_mask;
}

// The slot of the head of `length` bytes `bytes`, or null.
const HeadSlot *slot_of_head(const HeadTable &table, std::uint32_t bytes, std::size_t length) {
  const std::size_t slot_mask = table.heads.size() - 1;
  for (std::size_t slot = slot_of(bytes, length, slot_mask);; slot = (slot + 1) & slot_mask) {
    const HeadSlot &head = table.heads[slot];
    if (head.tag == 0)
      return nullptr;
    if (head.bytes == bytes && (head.tag & ((1U << length_bits) - 1)) == length)
      return &head;
  }
}

std::uint32_t tail_code_of(const HeadSlot &head) {
  return (head.tag >> length_bits) & ((1U << tail_code_bits) - 1);
}

std::uint32_t number_of(const HeadSlot &head) {
  return head.tag >> number_shift;
}

// Up to eight bytes of `text` from `offset` as one number, the first in the lowest byte; bytes
// past the end count as 0.
std::uint64_t tail_bytes(std::string_view text, std::size_t offset) {
  std::uint64_t bytes = 0;
  if (std::endian::native == std::endian::little && text.size() - offset >= word_bytes) {
    std::memcpy(&bytes, text.data() + offset, word_bytes);
    return bytes;
  }
  for (std::size_t k = 0; k < word_bytes && offset + k < text.size(); ++k)
    bytes |= std::uint64_t{byte_at(text, offset + k)} << (8 * k);
  return bytes;
}

// The bits of the first `count` bytes of such a number, all of them from eight bytes on.
std::uint64_t first_bytes_mask(std::size_t count) {
  return count >= word_bytes ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// What a filter bit stands for: a head of three bytes, a head of four, or the first three bytes
// of a head of either length. Each hashes with a factor of its own.
enum class FilterKey : std::uint32_t {
  three_byte_head = 0x85EBCA77U,
  four_byte_head = 0x9E3779B1U,
  long_head_start = 0xC2B2AE3DU,
};

FilterKey head_key(std::size_t length) {
  return length == three_bytes ? FilterKey::three_byte_head : FilterKey::four_byte_head;
}

std::size_t filter_bit(const HeadTable &table, std::uint32_t bytes, FilterKey key) {
  return static_cast<std::size_t>((bytes * static_cast<std::uint32_t>(key)) >> table.filter_shift);
}

// False when no key of its kind is `bytes`.
bool may_be(const HeadTable &table, std::uint32_t bytes, FilterKey key) {
  const std::size_t bit = filter_bit(table, bytes, key);
  return (table.long_head_filter[bit / filter_word_bits] >> (bit % filter_word_bits) & 1U) != 0;
}

void set_filter_bit(HeadTable &table, std::uint32_t bytes, FilterKey key) {
  const std::size_t bit = filter_bit(table, bytes, key);
  table.long_head_filter[bit / filter_word_bits] |= std::uint64_t{1} << (bit % filter_word_bits);
}

// The slot of the group whose first distinct name is `first_distinct`.
HeadSlot head_slot_of(const NameSet &set, std::uint32_t first_distinct) {
  const DistinctName &first = set.distinct[first_distinct];
  const std::string_view name = text_of(set, first);
  const std::uint32_t bytes = head_bytes(name, 0);
  const auto length = static_cast<std::uint32_t>(head_length(name));
  const bool lone = first.group_size == 1 && first.next_in_chain == no_name &&
                    set.distinct[first_distinct + 1].first_member == first.first_member + 1 &&
                    name.size() - length <= longest_tail;
  if (!lone)
    return {bytes, first_distinct << number_shift | length, 0};
  const auto tail_code = static_cast<std::uint32_t>(name.size() - length + 1);
  return {bytes, first.lead_member << number_shift | tail_code << length_bits | length,
          tail_bytes(name, length)};
}

void add_head(HeadTable &table, const NameSet &set, std::uint32_t first_distinct) {
  const HeadSlot head = head_slot_of(set, first_distinct);
  const std::uint32_t bytes = head.bytes;
  const std::size_t length = head.tag & ((1U << length_bits) - 1);
  const std::size_t slot_mask = table.heads.size() - 1;
  std::size_t slot = slot_of(bytes, length, slot_mask);
  while (table.heads[slot].tag != 0)
    slot = (slot + 1) & slot_mask;
  table.heads[slot] = head;
  if (length < three_bytes) {
    if (table.short_names.empty())
      table.short_names.assign(one_byte_names + two_byte_names, no_name);
    table.short_names[length == 1 ? bytes : one_byte_names + bytes] =
        static_cast<std::int32_t>(first_distinct);
    return;
  }
  set_filter_bit(table, bytes, head_key(length));
  set_filter_bit(table, first_bytes(bytes, three_bytes), FilterKey::long_head_start);
  table.has_three_byte_heads = table.has_three_byte_heads || length == three_bytes;
}

// ---- Building the name sets

// A name's number with its first eight bytes as one number (0 past its end), which decides its
// place in byte order unless another name has the same eight.
struct Keyed {
  std::uint64_t key;
  std::uint32_t number;
};

// Stable sort by key, a byte at a time from the lowest: no comparison decides a branch, as those
// of a comparison sort do at random (2% of the steady benchmark against std::stable_sort).
void sort_by_key(std::vector<Keyed> &keyed) {
  std::vector<Keyed> sorted(keyed.size());
  for (unsigned shift = 0; shift < 64; shift += 8) {
    std::array<std::size_t, 257> starts{};
    for (const Keyed &entry : keyed)
      ++starts[((entry.key >> shift) & 0xFFU) + 1];
    if (starts[((keyed.front().key >> shift) & 0xFFU) + 1] == keyed.size())
      continue; // every key has the same byte here
    for (std::size_t byte = 1; byte < starts.size(); ++byte)
      starts[byte] += starts[byte - 1];
    for (const Keyed &entry : keyed)
      sorted[starts[(entry.key >> shift) & 0xFFU]++] = entry;
    keyed.swap(sorted);
  }
}

// The numbers of the names that `takes` accepts, in byte order of their names, equal names in
// ascending order. The first eight bytes decide almost every place; names that share them are
// put in order by all their bytes.
template <typename Accepts>
std::vector<std::uint32_t> sorted_order(const std::vector<std::string_view> &names, Accepts takes) {
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (std::size_t number = 0; number < names.size(); ++number) {
    const std::string_view name = names[number];
    if (!takes(name))
      continue;
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 8; ++k)
      key = (key << 8) | (k < name.size() ? byte_at(name, k) : 0U);
    keyed.push_back({key, static_cast<std::uint32_t>(number)});
  }
  if (keyed.empty())
    return {};
  sort_by_key(keyed);
  // Within a run of one key the numbers still ascend, so a stable sort by the whole name keeps
  // equal names in ascending order. Runs are short (names that share eight bytes, such as
  // LOOP_0001 to LOOP_0009): a few are put in order in place, where a merge sort would ask for
  // a buffer each time (workload 6: 31.02 M instructions a run before, 30.91 M after).
  const auto before = [&names](const Keyed &a, const Keyed &b) {
    return names[a.number] < names[b.number];
  };
  constexpr std::ptrdiff_t short_run = 16;
  for (auto run = keyed.begin(); run != keyed.end();) {
    const auto run_end = std::find_if(run, keyed.end(),
                                      [&run](const Keyed &entry) { return entry.key != run->key; });
    if (run_end - run > short_run)
      std::stable_sort(run, run_end, before);
    else
      for (auto next = run + 1; next < run_end; ++next)
        std::rotate(std::upper_bound(run, next, *next, before), next, next + 1);
    run = run_end;
  }
  std::vector<std::uint32_t> order(keyed.size());
  std::transform(keyed.begin(), keyed.end(), order.begin(),
                 [](const Keyed &entry) { return entry.number; });
  return order;
}

// Whether a name set holds its names' bytes: the long names' trie holds those of its names.
enum class NameBytes { copied, left_out };

// The set of the names numbered in `order`, in that order, each distinct name once.
NameSet collect_distinct(const std::vector<std::string_view> &names,
                         std::vector<std::uint32_t> order, NameBytes bytes = NameBytes::copied) {
  NameSet set;
  set.members = std::move(order);
  const bool copied = bytes == NameBytes::copied;
  // Made at their final size at once: growing would copy them and touch fresh pages each time
  // (10 page faults and 0.17 M instructions fewer on the steady benchmark).
  std::size_t total_length = 0;
  for (const std::uint32_t member : set.members)
    total_length += copied ? names[member].size() : 0;
  set.name_bytes.reserve(total_length + word_bytes);
  set.distinct.reserve(set.members.size() + 1);
  std::string_view previous;
  for (std::size_t k = 0; k < set.members.size(); ++k) {
    const std::string_view name = names[set.members[k]];
    if (k != 0 && name == previous)
      continue;
    const auto offset = static_cast<std::uint32_t>(set.name_bytes.size());
    if (copied)
      set.name_bytes.insert(set.name_bytes.end(), name.begin(), name.end());
    set.distinct.push_back({offset, static_cast<std::uint32_t>(name.size()),
                            static_cast<std::uint32_t>(k), set.members[k], 0, no_name});
    previous = name;
  }
  set.distinct.push_back({static_cast<std::uint32_t>(set.name_bytes.size()), 0,
                          static_cast<std::uint32_t>(set.members.size()), 0, 0, no_name});
  // Room behind the last name for a comparison a word at a time.
  set.name_bytes.insert(set.name_bytes.end(), word_bytes, '\0');
  return set;
}

std::size_t distinct_count(const NameSet &set) {
  return set.distinct.size() - 1;
}

// ---- Building the head table of the compared names

bool same_head(std::string_view a, std::string_view b) {
  return head_length(a) == head_length(b) &&
         a.substr(0, head_length(a)) == b.substr(0, head_length(b));
}

// Names with one head stand together in byte order; within a group the names that are prefixes
// of a name are those on the stack of prefixes when it comes. Each name learns how many names
// of its group follow from it on; only the first one's count is read.
void form_groups(NameSet &set) {
  const std::size_t count = distinct_count(set);
  std::vector<std::int32_t> prefixes;
  std::size_t group_start = 0;
  for (std::size_t d = 0; d <= count; ++d) {
    const std::string_view name = d < count ? text_of(set, set.distinct[d]) : "";
    if (d == count || (d != 0 && !same_head(text_of(set, set.distinct[d - 1]), name))) {
      for (std::size_t member = group_start; member < d; ++member)
        set.distinct[member].group_size = static_cast<std::uint32_t>(d - member);
      group_start = d;
      prefixes.clear();
    }
    if (d == count)
      break;
    while (!prefixes.empty() &&
           !name.starts_with(text_of(set, set.distinct[static_cast<std::size_t>(prefixes.back())])))
      prefixes.pop_back();
    if (!prefixes.empty())
      set.distinct[d].next_in_chain = prefixes.back();
    prefixes.push_back(static_cast<std::int32_t>(d));
  }
}

// Eight bytes of `text` from `offset` as one number, the first the most significant, 0 past its
// end. Between two texts that share their first `offset` bytes, byte order decides as their
// numbers do where these differ.
std::uint64_t key_at(std::string_view text, std::size_t offset) {
  std::uint64_t key = 0;
  if (text.size() >= offset + word_bytes) {
    for (std::size_t k = 0; k < word_bytes; ++k)
      key = (key << 8) | byte_at(text, offset + k);
    return key;
  }
  for (std::size_t k = 0; k < word_bytes; ++k)
    key = (key << 8) | (offset + k < text.size() ? byte_at(text, offset + k) : 0U);
  return key;
}

// The shared prefix of each group and every name's number after it. In byte order the prefix
// all names of a group share is the one its first and last share.
void key_groups(const NameSet &set, HeadTable &table) {
  const std::size_t count = distinct_count(set);
  table.shared_lengths.assign(count, 0);
  table.group_keys.assign(count, 0);
  for (std::size_t first = 0; first < count; first += set.distinct[first].group_size) {
    const std::size_t end = first + set.distinct[first].group_size;
    if (end - first == 1)
      continue;
    const std::string_view lead = text_of(set, set.distinct[first]);
    const std::string_view last = text_of(set, set.distinct[end - 1]);
    const std::size_t shared = common_length(lead, last);
    table.shared_lengths[first] = static_cast<std::uint8_t>(shared);
    for (std::size_t d = first; d < end; ++d)
      table.group_keys[d] = key_at(text_of(set, set.distinct[d]), shared);
  }
}

// At most seven heads in ten slots keeps the probe sequences short; 64 filter bits to a
// head, which sets two, leave about one bit in 33 set (16 bits took 3% longer on the steady
// benchmark, 32 the same).
HeadTable head_table_of(const NameSet &set) {
  HeadTable table;
  const std::size_t count = distinct_count(set);
  std::size_t groups = 0;
  for (std::size_t d = 0; d < count; d += set.distinct[d].group_size)
    ++groups;
  table.heads.assign(std::bit_ceil(groups * 10 / 7 + 1), HeadSlot{});
  const std::size_t filter_size =
      std::bit_ceil(std::max<std::size_t>(groups * 64, filter_word_bits));
  table.filter_shift = 32U - static_cast<unsigned>(std::countr_zero(filter_size));
  table.long_head_filter.assign(filter_size / filter_word_bits, 0);
  for (std::size_t d = 0; d < count; d += set.distinct[d].group_size)
    add_head(table, set, static_cast<std::uint32_t>(d));
  key_groups(set, table);
  return table;
}

// ---- The trie of a name set

// Where a state of the trie came from, kept while the fallbacks are made.
struct TrieStep {
  std::uint32_t parent;
  unsigned char byte;
  std::uint32_t depth;
};

// The states of the trie of the set's names: in byte order a name adds one for each byte after
// those it shares with the name before it.
// The count stops once it is past `most`.
std::size_t trie_size(const NameSet &names,
                      std::size_t most = std::numeric_limits<std::size_t>::max()) {
  std::size_t states = 1;
  std::string_view previous;
  for (std::size_t d = 0; d < distinct_count(names) && states <= most; ++d) {
    const std::string_view name = text_of(names, names.distinct[d]);
    states += name.size() - common_length(name, previous);
    previous = name;
  }
  return states;
}

// The states other than the start in order of depth, by a count of each depth.
std::vector<std::uint32_t> by_depth(const std::vector<TrieStep> &steps, std::size_t deepest) {
  std::vector<std::size_t> starts(deepest + 2, 0);
  for (std::size_t state = 1; state < steps.size(); ++state)
    ++starts[steps[state].depth + 1];
  for (std::size_t depth = 1; depth < starts.size(); ++depth)
    starts[depth] += starts[depth - 1];
  std::vector<std::uint32_t> order(steps.size() - 1);
  for (std::size_t state = 1; state < steps.size(); ++state)
    order[starts[steps[state].depth]++] = static_cast<std::uint32_t>(state);
  return order;
}

// The trie of the set's names, of `states` states (`trie_size`), state 0 the start, and per
// state the distinct name that ends there, or -1. In byte order each name goes on from the path of
// the name before it where the two part.
std::vector<TrieStep> trie_of(const NameSet &names, std::vector<std::int32_t> &ends_here,
                              std::size_t states) {
  std::vector<TrieStep> steps;
  steps.reserve(states);
  ends_here.reserve(states);
  steps.push_back({0, 0, 0});
  ends_here.assign(1, no_name);
  std::vector<std::uint32_t> path{0}; // path[k]: the state after the first k bytes
  std::string_view previous;
  for (std::size_t d = 0; d < distinct_count(names); ++d) {
    const std::string_view name = text_of(names, names.distinct[d]);
    path.resize(common_length(name, previous) + 1);
    for (std::size_t k = path.size() - 1; k < name.size(); ++k) {
      path.push_back(static_cast<std::uint32_t>(steps.size()));
      steps.push_back({path[k], byte_at(name, k), static_cast<std::uint32_t>(k + 1)});
      ends_here.push_back(no_name);
    }
    ends_here[path.back()] = static_cast<std::int32_t>(d);
    previous = name;
  }
  return steps;
}

// The depth of the trie's deepest state.
std::size_t deepest_of(const std::vector<TrieStep> &steps) {
  std::size_t deepest = 0;
  for (const TrieStep &step : steps)
    deepest = std::max<std::size_t>(deepest, step.depth);
  return deepest;
}

// ---- The automaton of the long names

constexpr std::uint32_t first_child_bit = 1U << 31;
constexpr std::uint32_t branches_bit = 1U << 30;
constexpr std::uint32_t fallback_mask = branches_bit - 1;

std::size_t branch_slot_of(std::uint32_t from, unsigned char byte, std::size_t slot_mask) {
  const std::uint64_t key = (std::uint64_t{from} << 8) | byte;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & slot_mask;
}

// The child of `from` on `byte` other than its first, or 0.
std::uint32_t branch_to(const LongNameAutomaton &automaton, std::uint32_t from,
                        unsigned char byte) {
  const std::size_t slot_mask = automaton.branch_edges.size() - 1;
  for (std::size_t slot = branch_slot_of(from, byte, slot_mask);; slot = (slot + 1) & slot_mask) {
    const BranchEdge &edge = automaton.branch_edges[slot];
    if (edge.to == 0)
      return 0;
    if (edge.from == from && automaton.bytes[edge.to] == byte)
      return edge.to;
  }
}

void add_branch(LongNameAutomaton &automaton, std::uint32_t from, std::uint32_t to) {
  const std::size_t slot_mask = automaton.branch_edges.size() - 1;
  std::size_t slot = branch_slot_of(from, automaton.bytes[to], slot_mask);
  while (automaton.branch_edges[slot].to != 0)
    slot = (slot + 1) & slot_mask;
  automaton.branch_edges[slot] = {from, to};
  automaton.links[from] |= branches_bit;
}

// The state after `from` has read `byte`: the child on it of the longest suffix that has one.
std::uint32_t step(const LongNameAutomaton &automaton, std::uint32_t from, unsigned char byte) {
  for (std::uint32_t state = from;;) {
    if (state == 0)
      return automaton.start_edges[byte];
    const std::uint32_t link = automaton.links[state];
    if ((link & first_child_bit) != 0 && automaton.bytes[state + 1] == byte)
      return state + 1;
    if ((link & branches_bit) != 0)
      if (const std::uint32_t to = branch_to(automaton, state, byte); to != 0)
        return to;
    state = link & fallback_mask;
  }
}

// Where a distinct name's states lie, kept while the automaton is made: the first state it adds,
// the bytes it shares with the name before it (its states begin at the depth after those), and
// the state its first one goes on from.
struct NamePath {
  std::uint32_t first_state;
  std::uint32_t shared;
  std::uint32_t parent;
};

// The paths of the set's names in byte order, each going on from the path of the name before it
// where the two part; the count of states, and of edges other than first children, in `states`
// and `branches`. Past the states that 30 bits number the trie cannot be made: a gigabyte of
// distinct names, which the tables could not hold anyway.
std::vector<NamePath> paths_of(const std::vector<std::string_view> &given, const NameSet &set,
                               std::size_t &states, std::size_t &branches) {
  std::vector<NamePath> paths(distinct_count(set));
  std::vector<std::uint32_t> path{0}; // path[k]: the state after the first k bytes
  std::string_view previous;
  states = 1;
  branches = 0;
  for (std::size_t d = 0; d < paths.size(); ++d) {
    const std::string_view name = given[set.distinct[d].lead_member];
    const std::size_t shared = common_length(name, previous);
    const auto first = static_cast<std::uint32_t>(states);
    paths[d] = {first, static_cast<std::uint32_t>(shared), path[shared]};
    branches += paths[d].parent != 0 && paths[d].parent + 1 != first ? 1 : 0;
    states += name.size() - shared;
    if (states > fallback_mask)
      throw std::bad_alloc();
    path.resize(shared + 1);
    for (std::size_t k = shared; k < name.size(); ++k)
      path.push_back(static_cast<std::uint32_t>(first + k - shared));
    previous = name;
  }
  return paths;
}

// The trie: each state's byte and which edges leave it.
void add_names(LongNameAutomaton &automaton, const std::vector<std::string_view> &given,
               const std::vector<NamePath> &paths) {
  for (std::size_t d = 0; d < paths.size(); ++d) {
    const std::string_view name = given[automaton.names.distinct[d].lead_member];
    const NamePath &path = paths[d];
    for (std::size_t k = path.shared; k < name.size(); ++k) {
      const std::size_t state = path.first_state + k - path.shared;
      automaton.bytes[state] = byte_at(name, k);
      automaton.links[state] = k + 1 < name.size() ? first_child_bit : 0;
    }
    if (path.parent == 0)
      automaton.start_edges[byte_at(name, 0)] = path.first_state;
    else if (path.parent + 1 == path.first_state)
      automaton.links[path.parent] |= first_child_bit;
    else
      add_branch(automaton, path.parent, path.first_state);
  }
}

// The distinct names in order of the depth their states begin at (a counting sort).
std::vector<std::uint32_t> by_first_depth(const std::vector<NamePath> &paths, std::size_t deepest) {
  std::vector<std::size_t> starts(deepest + 2, 0);
  for (const NamePath &path : paths)
    ++starts[path.shared + 1];
  for (std::size_t depth = 1; depth < starts.size(); ++depth)
    starts[depth] += starts[depth - 1];
  std::vector<std::uint32_t> order(paths.size());
  for (std::size_t d = 0; d < paths.size(); ++d)
    order[starts[paths[d].shared]++] = static_cast<std::uint32_t>(d);
  return order;
}

// The states of the trie a depth at a time, as `visit(name, state, parent, depth)`: the names
// with states at the depth are kept in a list, which a name joins at its first state's depth and
// leaves after its last, so that no list of states is made.
template <typename Visit>
void visit_by_depth(const LongNameAutomaton &automaton, const std::vector<NamePath> &paths,
                    Visit visit) {
  const std::vector<DistinctName> &distinct = automaton.names.distinct;
  std::size_t deepest = 0;
  for (std::size_t d = 0; d < paths.size(); ++d)
    deepest = std::max<std::size_t>(deepest, distinct[d].length);
  const std::vector<std::uint32_t> order = by_first_depth(paths, deepest);
  std::vector<std::uint32_t> active;
  std::size_t joined = 0;
  for (std::uint32_t depth = 1; depth <= deepest; ++depth) {
    for (; joined < order.size() && paths[order[joined]].shared + 1 == depth; ++joined)
      active.push_back(order[joined]);
    std::size_t kept = 0;
    for (const std::uint32_t d : active) {
      const NamePath &path = paths[d];
      const std::uint32_t state = path.first_state + depth - path.shared - 1;
      visit(d, state, depth == path.shared + 1 ? path.parent : state - 1, depth);
      if (depth < distinct[d].length)
        active[kept++] = d;
    }
    active.resize(kept);
  }
}

bool has_output(const LongNameAutomaton &automaton, std::uint32_t state) {
  return (automaton.output_bits[state / 64] >> (state % 64) & 1U) != 0;
}

std::size_t output_rank(const LongNameAutomaton &automaton, std::uint32_t state) {
  const std::uint64_t before =
      automaton.output_bits[state / 64] & ((std::uint64_t{1} << (state % 64)) - 1);
  return automaton.outputs_before[state / 64] + static_cast<std::size_t>(std::popcount(before));
}

// The fallbacks, a depth at a time: a fallback is shallower than its state, so it is complete
// when its state comes. A state has an output where a name ends in it or its fallback has one.
void link_states(LongNameAutomaton &automaton, const std::vector<NamePath> &paths) {
  const std::vector<DistinctName> &distinct = automaton.names.distinct;
  visit_by_depth(
      automaton, paths,
      [&](std::uint32_t d, std::uint32_t state, std::uint32_t parent, std::uint32_t depth) {
        const std::uint32_t fallback =
            parent == 0
                ? 0
                : step(automaton, automaton.links[parent] & fallback_mask, automaton.bytes[state]);
        automaton.links[state] |= fallback;
        if (depth == distinct[d].length || has_output(automaton, fallback))
          automaton.output_bits[state / 64] |= std::uint64_t{1} << (state % 64);
      });
  std::uint32_t count = 0;
  for (std::size_t word = 0; word < automaton.output_bits.size(); ++word) {
    automaton.outputs_before[word] = count;
    count += static_cast<std::uint32_t>(std::popcount(automaton.output_bits[word]));
  }
}

// The outputs, a depth at a time: a state's own name, else its fallback's output. A name's next
// in its chain is the output of its last state's fallback: the longest name it ends in.
template <typename Output>
void place_outputs(LongNameAutomaton &automaton, const std::vector<NamePath> &paths,
                   std::vector<Output> &outputs) {
  std::vector<DistinctName> &distinct = automaton.names.distinct;
  outputs.resize(automaton.outputs_before.back() +
                 static_cast<std::size_t>(std::popcount(automaton.output_bits.back())));
  visit_by_depth(automaton, paths,
                 [&](std::uint32_t d, std::uint32_t state, std::uint32_t, std::uint32_t depth) {
                   const std::uint32_t fallback = automaton.links[state] & fallback_mask;
                   const bool inherits = has_output(automaton, fallback);
                   const Output inherited =
                       inherits ? outputs[output_rank(automaton, fallback)] : Output{0};
                   if (depth == distinct[d].length) {
                     distinct[d].next_in_chain =
                         inherits ? static_cast<std::int32_t>(inherited) : no_name;
                     outputs[output_rank(automaton, state)] = static_cast<Output>(d);
                   } else if (inherits) {
                     outputs[output_rank(automaton, state)] = inherited;
                   }
                 });
}

// The automaton of the set's names, which are `given`'s; the set holds no bytes of its own.
LongNameAutomaton automaton_of(const std::vector<std::string_view> &given, NameSet set) {
  LongNameAutomaton automaton;
  automaton.names = std::move(set);
  std::size_t states = 0;
  std::size_t branches = 0;
  const std::vector<NamePath> paths = paths_of(given, automaton.names, states, branches);
  automaton.links.assign(states, 0);
  automaton.bytes.assign(states, 0);
  automaton.output_bits.assign(states / 64 + 1, 0);
  automaton.outputs_before.assign(states / 64 + 1, 0);
  automaton.branch_edges.assign(std::bit_ceil(branches * 10 / 7 + 1), BranchEdge{});
  add_names(automaton, given, paths);
  link_states(automaton, paths);
  if (paths.size() <= std::numeric_limits<std::uint16_t>::max() + std::size_t{1})
    place_outputs(automaton, paths, automaton.narrow_outputs);
  else
    place_outputs(automaton, paths, automaton.wide_outputs);
  return automaton;
}

// ---- The one-table automaton of every name

// The classes of the bytes that the set's names hold, numbered from 1 in byte order; their count.
std::uint32_t classify_bytes(const NameSet &names, std::array<std::uint16_t, 256> &byte_class) {
  std::array<bool, 256> held{};
  // The distinct names stand one after another in `name_bytes`, before the room behind the last.
  for (std::size_t k = 0; k + word_bytes < names.name_bytes.size(); ++k)
    held[static_cast<unsigned char>(names.name_bytes[k])] = true;
  std::uint32_t classes = 1;
  for (std::size_t byte = 0; byte < held.size(); ++byte)
    byte_class[byte] = held[byte] ? static_cast<std::uint16_t>(classes++) : std::uint16_t{0};
  return classes;
}

std::uint32_t row_length(const DenseAutomaton &automaton) {
  return automaton.output_column + 1;
}

// The table is filled a depth at a time, each after those above it: a state's fallback (the
// state of the longest proper suffix of its path that is a path too) is shallower, so its row
// is complete when the state's is made, and a state's row is its fallback's with the state's
// own edges over it. The states that end a name, their own or their fallback's, take the last
// rows, from the end back; the others take the rows after the start's, in order.
struct DenseBuild {
  DenseAutomaton &automaton;
  const std::vector<TrieStep> &steps;
  const std::vector<std::int32_t> &ends_here;
  std::vector<std::uint32_t> row_of;       // per state of the trie, where its row begins
  std::vector<std::uint32_t> fallback_row; // per state of the trie
  std::uint32_t next_plain_row;
  std::uint32_t next_output_row;
};

// The state's fallback, its output and, by that, its row.
void place_state(DenseBuild &build, std::uint32_t state) {
  DenseAutomaton &automaton = build.automaton;
  const TrieStep &from = build.steps[state];
  const std::uint32_t fallback =
      from.parent == 0
          ? 0
          : automaton.rows[build.fallback_row[from.parent] + automaton.byte_class[from.byte]];
  build.fallback_row[state] = fallback;
  const auto inherited =
      static_cast<std::int32_t>(automaton.rows[fallback + automaton.output_column]);
  std::int32_t output = build.ends_here[state];
  if (output == no_name)
    output = inherited;
  else
    automaton.names.distinct[static_cast<std::size_t>(output)].next_in_chain = inherited;
  const std::uint32_t row = output == no_name ? build.next_plain_row++ : build.next_output_row--;
  build.row_of[state] = row * row_length(automaton);
  automaton.rows[build.row_of[state] + automaton.output_column] =
      static_cast<std::uint32_t>(output);
}

// The states of one depth: first where each leads, then the edges to them, then their rows.
void fill_depth(DenseBuild &build, std::span<const std::uint32_t> states) {
  DenseAutomaton &automaton = build.automaton;
  for (const std::uint32_t state : states)
    place_state(build, state);
  for (const std::uint32_t state : states) {
    const TrieStep &from = build.steps[state];
    automaton.rows[build.row_of[from.parent] + automaton.byte_class[from.byte]] =
        build.row_of[state];
  }
  for (const std::uint32_t state : states) {
    const auto fallback = automaton.rows.begin() + build.fallback_row[state];
    std::copy(fallback, fallback + automaton.output_column,
              automaton.rows.begin() + build.row_of[state]);
  }
}

// The states of the trie of the set's names where its one-table automaton, a row of
// `classes` + 1 entries a state, takes at most `limit` bytes, else 0.
std::size_t states_of_a_fitting_table(const NameSet &set, std::uint32_t classes,
                                      std::size_t limit) {
  const std::size_t most_states = limit / sizeof(std::uint32_t) / (std::size_t{classes} + 1);
  const std::size_t states = trie_size(set, most_states);
  return states <= most_states ? states : 0;
}

// The one-table automaton of the set's names, whose trie has `states` states, with the classes
// of their bytes and the count of those.
DenseAutomaton dense_automaton_of(NameSet set, std::size_t states,
                                  const std::array<std::uint16_t, 256> &byte_class,
                                  std::uint32_t classes) {
  DenseAutomaton automaton;
  automaton.byte_class = byte_class;
  automaton.output_column = classes;
  automaton.names = std::move(set);
  std::vector<std::int32_t> ends_here;
  const std::vector<TrieStep> steps = trie_of(automaton.names, ends_here, states);
  automaton.rows.assign(states * row_length(automaton), 0);
  automaton.rows[automaton.output_column] = static_cast<std::uint32_t>(no_name);
  DenseBuild build{automaton,
                   steps,
                   ends_here,
                   std::vector<std::uint32_t>(states, 0),
                   std::vector<std::uint32_t>(states, 0),
                   1,
                   static_cast<std::uint32_t>(states - 1)};
  const std::vector<std::uint32_t> order = by_depth(steps, deepest_of(steps));
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first;
    while (end < order.size() && steps[order[end]].depth == steps[order[first]].depth)
      ++end;
    fill_depth(build, std::span<const std::uint32_t>(order).subspan(first, end - first));
    first = end;
  }
  automaton.first_output_row = build.next_plain_row * row_length(automaton);
  return automaton;
}

// ---- Finding

// What every step of one search shares: the set searched, the text, and where found names go.
struct Search {
  const NameSet &names;
  std::string_view text;
  NameSearch &record;
  const HeadTable *head; // of the compared names
};

// Appends the name given as `member`, stamped for this text. The room for every name was made
// with the search record, so nothing is tested before the store (workload 4: 29.56 M
// instructions a run before, 27.97 M after).
[[gnu::always_inline]] inline void report_member(NameSearch &record, std::uint32_t member) {
  record.stamps[member] = record.stamp;
  record.found[record.found_count++] = static_cast<int>(member);
}

bool is_stamped(const NameSearch &record, std::uint32_t member) {
  return record.stamps[member] == record.stamp;
}

// Appends the names given equal to distinct name `at`, stamped for this text. The first is its
// lead member, and most names are given once: the members are read only for the others
// (workload 4: 27.97 M instructions a run before, 26.56 M after).
[[gnu::always_inline]] inline void report_members(const Search &search, std::size_t at) {
  const NameSet &names = search.names;
  const DistinctName &name = names.distinct[at];
  report_member(search.record, name.lead_member);
  for (std::uint32_t k = name.first_member + 1; k < names.distinct[at + 1].first_member; ++k)
    report_member(search.record, names.members[k]);
}

// Appends distinct name `d` and the names after it on its chain, up to the first one already
// stamped for this text: that one had its whole chain stamped with it, or will have once the
// names the one table met are reported.
[[gnu::always_inline]] inline void report_chain(const Search &search, std::int32_t d) {
  const NameSet &names = search.names;
  const NameSearch &record = search.record;
  while (d != no_name) {
    const auto at = static_cast<std::size_t>(d);
    if (is_stamped(record, names.distinct[at].lead_member))
      return;
    report_members(search, at);
    d = names.distinct[at].next_in_chain;
  }
}

// Whether `rest` begins with `name`, whose first `known` bytes it is known to hold. Most names
// are short: the bytes after those are compared eight at a time where the text has eight to
// read (a name in `name_bytes` has room behind it), which decides one branch whatever the
// name's length, and one by one at the text's end (5% of the steady benchmark against a byte
// loop).
bool begins_with(std::string_view rest, std::string_view name, std::size_t known) {
  if (name.size() > rest.size())
    return false;
  std::size_t k = known;
  if constexpr (std::endian::native == std::endian::little) {
    for (; k < name.size() && rest.size() - k >= word_bytes; k += word_bytes) {
      std::uint64_t text_word = 0;
      std::uint64_t name_word = 0;
      std::memcpy(&text_word, rest.data() + k, word_bytes);
      std::memcpy(&name_word, name.data() + k, word_bytes);
      if (((text_word ^ name_word) & first_bytes_mask(name.size() - k)) != 0)
        return false;
    }
  }
  for (; k < name.size(); ++k)
    if (name[k] != rest[k])
      return false;
  return true;
}

// The first of the `count` (at least one) numbers from `keys` not below `key`. Which half the
// search goes on in is not to be foreseen, so it is chosen without a branch (with the test of
// the name found as a prefix a word at a time, a fifth of the shared-prefix benchmark's time
// against std::lower_bound and a byte loop).
std::size_t first_not_below(const std::uint64_t *keys, std::size_t count, std::uint64_t key) {
  const std::uint64_t *base = keys;
  for (std::size_t left = count; left > 1;) {
    const std::size_t half = left / 2;
    base = base[half] < key ? base + half : base;
    left -= half;
  }
  return static_cast<std::size_t>(base - keys) + (*base < key ? 1 : 0);
}

// Reports the names of the group from distinct name `first` that `rest` begins with; `rest`
// begins with the group's head. In a larger group, none when `rest` lacks the prefix the group
// shares; else the longest of them is a prefix of the last name not above `rest` in byte
// order, and so lies on that name's chain. That name is found by the numbers of the bytes
// after the shared prefix, and by whole names only among those whose number is the text's. No
// compared name is longer than `longest_compared_name`, which bounds the comparisons and the
// chain.
[[gnu::noinline]] void find_in_group(const Search &search, std::size_t first,
                                     std::string_view rest) {
  const NameSet &names = search.names;
  const DistinctName &lead = names.distinct[first];
  if (lead.group_size == 1) {
    if (begins_with(rest, text_of(names, lead), longest_head))
      report_chain(search, static_cast<std::int32_t>(first));
    return;
  }
  const std::string_view bounded = rest.substr(0, longest_compared_name + 1);
  const std::size_t shared = search.head->shared_lengths[first];
  if (!begins_with(bounded, text_of(names, lead).substr(0, shared), longest_head))
    return;
  const std::uint64_t *const keys = search.head->group_keys.data() + first;
  const std::uint64_t key = key_at(bounded, shared);
  const std::size_t key_begin = first_not_below(keys, lead.group_size, key);
  std::size_t key_end = key_begin;
  if (key_begin != lead.group_size && keys[key_begin] == key)
    key_end =
        key == std::numeric_limits<std::uint64_t>::max()
            ? lead.group_size
            : key_begin + first_not_below(keys + key_begin, lead.group_size - key_begin, key + 1);
  const auto group = names.distinct.begin() + static_cast<std::ptrdiff_t>(first);
  const auto above = std::upper_bound(group + static_cast<std::ptrdiff_t>(key_begin),
                                      group + static_cast<std::ptrdiff_t>(key_end), bounded,
                                      [&names](std::string_view text, const DistinctName &name) {
                                        return text < text_of(names, name);
                                      });
  if (above == group)
    return;
  auto d = static_cast<std::int32_t>(above - 1 - names.distinct.begin());
  const std::string_view below = text_of(names, names.distinct[static_cast<std::size_t>(d)]);
  if (!begins_with(bounded, below, longest_head)) {
    const std::size_t matched = common_length(below, bounded);
    while (d != no_name && names.distinct[static_cast<std::size_t>(d)].length > matched)
      d = names.distinct[static_cast<std::size_t>(d)].next_in_chain;
  }
  report_chain(search, d);
}

// A head of `length` bytes at `start`, whose bytes are `bytes`. A lone name is compared with
// the bytes in its slot: most groups are one name, and that takes no look at the names' tables,
// which the cache seldom holds (workload 1: a third of the search's time was waiting on them).
void find_head(const Search &search, const HeadTable &table, std::size_t start, std::uint32_t bytes,
               std::size_t length) {
  const HeadSlot *const head = slot_of_head(table, first_bytes(bytes, length), length);
  if (head == nullptr)
    return;
  const std::uint32_t tail_code = tail_code_of(*head);
  if (tail_code == 0) {
    find_in_group(search, number_of(*head), search.text.substr(start));
    return;
  }
  const std::size_t tail_length = tail_code - 1;
  const std::size_t tail_start = start + length;
  if (search.text.size() - tail_start < tail_length)
    return;
  if (((tail_bytes(search.text, tail_start) ^ head->tail) & first_bytes_mask(tail_length)) == 0)
    if (!is_stamped(search.record, number_of(*head)))
      report_member(search.record, number_of(*head));
}

// The names of one or two bytes, looked up at each position by its byte and by its pair.
void find_short_names(const Search &search, const HeadTable &table) {
  const std::string_view text = search.text;
  const std::int32_t *const short_names = table.short_names.data();
  for (std::size_t start = 0; start < text.size(); ++start) {
    const unsigned first = byte_at(text, start);
    if (short_names[first] != no_name)
      report_chain(search, short_names[first]);
    if (start + 1 == text.size())
      break;
    const std::int32_t pair =
        short_names[one_byte_names + (first | unsigned{byte_at(text, start + 1)} << 8)];
    if (pair != no_name)
      report_chain(search, pair);
  }
}

// Positions are tested in runs of this many: each run's candidates are gathered first.
constexpr std::size_t candidate_run = 64;

// The positions from `first` up to `end` (at most a run) whose first three bytes may start a
// head of three or four bytes, as offsets from `first`; their count. Most positions start none,
// and which do is not to be foreseen, so the test decides no branch: every position is written
// and only a candidate counted (7% of the steady benchmark against a branch per position).
std::size_t gather_candidates(const HeadTable &table, std::string_view text, std::size_t first,
                              std::size_t end, std::array<std::uint8_t, candidate_run> &offsets) {
  std::size_t count = 0;
  for (std::size_t start = first; start < end; ++start) {
    const std::uint32_t first_three =
        first_bytes(four_bytes_at(bytes_of(text) + start), three_bytes);
    offsets[count] = static_cast<std::uint8_t>(start - first);
    count += may_be(table, first_three, FilterKey::long_head_start) ? 1 : 0;
  }
  return count;
}

// The longer heads: looked up where the filter lets the three or four bytes from a position
// through, after one test of their first three has passed most positions over. The last three
// positions have no room for four.
void find_long_heads(const Search &search, const HeadTable &table) {
  const std::string_view text = search.text;
  const auto look_up = [&](std::size_t start, std::uint32_t bytes, std::size_t length) {
    if (may_be(table, bytes, head_key(length)))
      find_head(search, table, start, bytes, length);
  };
  const std::size_t four_byte_end = text.size() < longest_head ? 0 : text.size() - longest_head + 1;
  std::array<std::uint8_t, candidate_run> offsets{};
  for (std::size_t first = 0; first < four_byte_end; first += candidate_run) {
    const std::size_t end = std::min(first + candidate_run, four_byte_end);
    const std::size_t count = gather_candidates(table, text, first, end, offsets);
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t start = first + offsets[k];
      const std::uint32_t bytes = four_bytes_at(bytes_of(text) + start);
      look_up(start, bytes, longest_head);
      if (table.has_three_byte_heads)
        look_up(start, first_bytes(bytes, three_bytes), three_bytes);
    }
  }
  for (std::size_t start = four_byte_end;
       start + three_bytes <= text.size() && table.has_three_byte_heads; ++start)
    look_up(start, head_bytes(text, start), three_bytes);
}

// The long names: the automaton reads the text once; at each byte the names that end there are
// the output of its state and that name's chain.
template <typename Output>
void find_long_names(const Search &search, const LongNameAutomaton &automaton,
                     const std::vector<Output> &outputs) {
  std::uint32_t state = 0;
  for (const char byte : search.text) {
    state = step(automaton, state, static_cast<unsigned char>(byte));
    if (has_output(automaton, state))
      report_chain(search, static_cast<std::int32_t>(outputs[output_rank(automaton, state)]));
  }
}

// Every name with the one table: a byte of the text leads from one row to the next, and the
// rows from `first_output_row` on are those of states where names end. Four bytes a round
// leave one test of the loop to four bytes (15.1 against 12.5 instructions a byte of text on
// the long-line benchmark).
void find_with_table(const Search &search, const DenseAutomaton &automaton) {
  const std::uint32_t *const rows = automaton.rows.data();
  const std::uint16_t *const byte_class = automaton.byte_class.data();
  const std::size_t first_output_row = automaton.first_output_row;
  const std::size_t output_column = automaton.output_column;
  std::size_t row = 0;
  const DistinctName *const distinct = search.names.distinct.data();
  std::uint32_t *const stamps = search.record.stamps.data();
  const std::uint32_t stamp = search.record.stamp;
  // The names met are stamped at once, so that one met again is passed over without a call
  // (12.5 against 9.0 instructions a byte on the long-line benchmark, where each name stands
  // many times a line), and reported with their chains after the text: the loop calls nothing
  // (workload 4: 31.8 M instructions a run before, 30.8 M after).
  std::uint32_t *const met = search.record.met.data();
  std::size_t met_count = 0;
  const auto step = [&](unsigned char byte) {
    row = rows[row + byte_class[byte]];
    if (row < first_output_row)
      return;
    const std::uint32_t d = rows[row + output_column];
    std::uint32_t &lead_stamp = stamps[distinct[d].lead_member];
    if (lead_stamp == stamp)
      return;
    lead_stamp = stamp;
    met[met_count++] = d;
  };
  const unsigned char *byte = bytes_of(search.text);
  const unsigned char *const end = byte + search.text.size();
  for (; end - byte >= 4; byte += 4) {
    step(byte[0]);
    step(byte[1]);
    step(byte[2]);
    step(byte[3]);
  }
  for (; byte != end; ++byte)
    step(*byte);
  for (std::size_t k = 0; k < met_count; ++k) {
    report_members(search, met[k]);
    report_chain(search, distinct[met[k]].next_in_chain);
  }
}

// Stamps tell the texts apart; when they run out every name is unstamped.
void next_stamp(NameSearch &search) {
  ++search.stamp;
  if (search.stamp != 0)
    return;
  std::fill(search.stamps.begin(), search.stamps.end(), 0U);
  search.stamp = 1;
}

template <typename T> std::size_t bytes_of(const std::vector<T> &column) {
  return column.capacity() * sizeof(T);
}

std::size_t set_bytes(const NameSet &set) {
  return bytes_of(set.distinct) + bytes_of(set.name_bytes) + bytes_of(set.members);
}

} // namespace

NameMatcher build_matcher(const std::vector<std::string_view> &names,
                          std::size_t dense_table_limit) {
  if (names.size() > most_names)
    throw std::length_error("too many names for a matcher");
  auto tables = std::make_shared<MatcherTables>();
  std::vector<std::uint32_t> order =
      sorted_order(names, [](std::string_view name) { return !name.empty(); });
  NameSet all = collect_distinct(names, order);
  std::array<std::uint16_t, 256> byte_class{};
  const std::uint32_t classes = classify_bytes(all, byte_class);
  const std::size_t dense_states =
      distinct_count(all) == 0 ? 0 : states_of_a_fitting_table(all, classes, dense_table_limit);
  if (dense_states != 0) {
    tables->dense = dense_automaton_of(std::move(all), dense_states, byte_class, classes);
  } else {
    const auto is_long = [&names](std::uint32_t name) {
      return names[name].size() > longest_compared_name;
    };
    std::vector<std::uint32_t> long_order;
    std::copy_if(order.begin(), order.end(), std::back_inserter(long_order), is_long);
    if (long_order.empty()) {
      tables->compared = std::move(all); // every name is compared
    } else {
      all = NameSet{}; // its copy of the long names' bytes would double what their trie takes
      std::erase_if(order, is_long);
      tables->compared = collect_distinct(names, std::move(order));
      tables->automaton =
          automaton_of(names, collect_distinct(names, std::move(long_order), NameBytes::left_out));
    }
    form_groups(tables->compared);
    tables->head = head_table_of(tables->compared);
  }
  NameMatcher matcher;
  matcher.tables = std::move(tables);
  matcher.name_count = names.size();
  return matcher;
}

std::size_t matcher_bytes(const NameMatcher &matcher) {
  const MatcherTables &tables = *matcher.tables;
  return set_bytes(tables.dense.names) + bytes_of(tables.dense.rows) + set_bytes(tables.compared) +
         bytes_of(tables.head.heads) + bytes_of(tables.head.short_names) +
         bytes_of(tables.head.shared_lengths) + bytes_of(tables.head.group_keys) +
         bytes_of(tables.head.long_head_filter) + set_bytes(tables.automaton.names) +
         bytes_of(tables.automaton.links) + bytes_of(tables.automaton.bytes) +
         bytes_of(tables.automaton.output_bits) + bytes_of(tables.automaton.outputs_before) +
         bytes_of(tables.automaton.narrow_outputs) + bytes_of(tables.automaton.wide_outputs) +
         bytes_of(tables.automaton.branch_edges);
}

NameSearch start_search(const NameMatcher &matcher) {
  NameSearch search;
  search.stamps.assign(matcher.name_count, 0U);
  search.found.resize(matcher.name_count); // a text finds each name once at most
  if (!matcher.tables->dense.rows.empty())
    search.met.resize(distinct_count(matcher.tables->dense.names));
  return search;
}

// Out of line even where the link optimises across files, so that a profile can count the name
// search by this name (bench/run does).
[[gnu::noinline]] void find_names(const NameMatcher &matcher, std::string_view text,
                                  NameSearch &search) {
  const MatcherTables &tables = *matcher.tables;
  next_stamp(search);
  search.found_count = 0;
  if (!tables.dense.rows.empty()) {
    find_with_table(Search{tables.dense.names, text, search, nullptr}, tables.dense);
    return;
  }
  const Search compared{tables.compared, text, search, &tables.head};
  if (!tables.head.short_names.empty())
    find_short_names(compared, tables.head);
  find_long_heads(compared, tables.head);
  const Search long_names{tables.automaton.names, text, search, nullptr};
  if (!tables.automaton.narrow_outputs.empty())
    find_long_names(long_names, tables.automaton, tables.automaton.narrow_outputs);
  else if (!tables.automaton.wide_outputs.empty())
    find_long_names(long_names, tables.automaton, tables.automaton.wide_outputs);
}

} // namespace morvane
