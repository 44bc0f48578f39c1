#include "crossref/matcher/head_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace morvane::matching {

namespace {

constexpr std::size_t longest_tail = 8;
constexpr std::size_t three_bytes = 3;
constexpr std::size_t filter_word_bits = 64;
constexpr std::size_t one_byte_names = 256;
constexpr std::size_t two_byte_names = 256 * 256;

// Four bytes from `bytes` as one number, the first in the lowest byte.
std::uint32_t four_bytes_at(const unsigned char *bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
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

// Compared as the numbers of their heads: bytes past a head's end count as 0, and the lengths
// are equal.
bool same_head(std::string_view a, std::string_view b) {
  return head_length(a) == head_length(b) && head_bytes(a, 0) == head_bytes(b, 0);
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

} // namespace

// At most seven heads in ten slots keeps the probe sequences short; 64 filter bits to a
// head, which sets two, leave about one bit in 33 set (16 bits took 3% longer on workload 1, 32
// the same).
HeadTable head_table_of(NameSet &set) {
  form_groups(set);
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

namespace {

// Whether `rest` begins with `name`, whose first `known` bytes it is known to hold. Most names
// are short: the bytes after those are compared eight at a time where the text has eight to
// read (a name in `name_bytes` has room behind it), which decides one branch whatever the
// name's length, and one by one at the text's end (5% of workload 1 against a byte loop).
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

// The first of the `count` (at least one) numbers from `keys` not below `key`, by a branch-free
// lower bound: which half the search goes on in is not to be foreseen, so it is chosen without
// a branch (with the test of the name found as a prefix a word at a time, a fifth of workload
// 6's time against std::lower_bound and a byte loop).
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
[[gnu::noinline]] void find_in_group(const Search &search, const HeadTable &table,
                                     std::size_t first, std::string_view rest) {
  const NameSet &names = search.names;
  const DistinctName &lead = names.distinct[first];
  if (lead.group_size == 1) {
    if (begins_with(rest, text_of(names, lead), longest_head))
      report_chain(search, static_cast<std::int32_t>(first));
    return;
  }
  const std::string_view bounded = rest.substr(0, longest_compared_name + 1);
  const std::size_t shared = table.shared_lengths[first];
  if (!begins_with(bounded, text_of(names, lead).substr(0, shared), longest_head))
    return;
  const std::uint64_t *const keys = table.group_keys.data() + first;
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
    find_in_group(search, table, number_of(*head), search.text.substr(start));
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
// and only a candidate counted (7% of workload 1 against a branch per position).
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

} // namespace

void find_compared_names(const Search &search, const HeadTable &table) {
  if (!table.short_names.empty())
    find_short_names(search, table);
  find_long_heads(search, table);
}

std::size_t head_table_bytes(const HeadTable &table) {
  return capacity_bytes(table.heads) + capacity_bytes(table.short_names) +
         capacity_bytes(table.shared_lengths) + capacity_bytes(table.group_keys) +
         capacity_bytes(table.long_head_filter);
}

} // namespace morvane::matching
