#include "crossref/matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace morvane {

namespace {

constexpr std::int32_t no_name = -1;
constexpr std::uint32_t length_bits = 3; // the head length in the low bits of a slot's tag
constexpr std::size_t three_bytes = 3;
constexpr std::size_t filter_word_bits = 64;
constexpr std::size_t word_bytes = sizeof(std::uint64_t);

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

std::string_view text_of(const NameMatcher &matcher, const DistinctName &name) {
  return {matcher.name_bytes.data() + name.offset, name.length};
}

// ---- The head table and its filter

std::size_t slot_of(std::uint32_t bytes, std::size_t length, std::size_t slot_mask) {
  const std::uint64_t key = (std::uint64_t{bytes} << length_bits) | length;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & slot_mask;
}

// The first distinct name of the group whose head is the `length` bytes `bytes`, or -1.
std::int32_t group_of(const NameMatcher &matcher, std::uint32_t bytes, std::size_t length) {
  const std::size_t slot_mask = matcher.heads.size() - 1;
  for (std::size_t slot = slot_of(bytes, length, slot_mask);; slot = (slot + 1) & slot_mask) {
    const HeadSlot &head = matcher.heads[slot];
    if (head.tag == 0)
      return no_name;
    if (head.bytes == bytes && (head.tag & ((1U << length_bits) - 1)) == length)
      return static_cast<std::int32_t>(head.tag >> length_bits);
  }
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

std::size_t filter_bit(const NameMatcher &matcher, std::uint32_t bytes, FilterKey key) {
  return static_cast<std::size_t>((bytes * static_cast<std::uint32_t>(key)) >>
                                  matcher.filter_shift);
}

// False when no key of its kind is `bytes`.
bool may_be(const NameMatcher &matcher, std::uint32_t bytes, FilterKey key) {
  const std::size_t bit = filter_bit(matcher, bytes, key);
  return (matcher.long_head_filter[bit / filter_word_bits] >> (bit % filter_word_bits) & 1U) != 0;
}

void set_filter_bit(NameMatcher &matcher, std::uint32_t bytes, FilterKey key) {
  const std::size_t bit = filter_bit(matcher, bytes, key);
  matcher.long_head_filter[bit / filter_word_bits] |= std::uint64_t{1} << (bit % filter_word_bits);
}

void add_head(NameMatcher &matcher, std::uint32_t bytes, std::size_t length,
              std::uint32_t first_distinct) {
  const std::size_t slot_mask = matcher.heads.size() - 1;
  std::size_t slot = slot_of(bytes, length, slot_mask);
  while (matcher.heads[slot].tag != 0)
    slot = (slot + 1) & slot_mask;
  matcher.heads[slot] = {bytes,
                         (first_distinct << length_bits) | static_cast<std::uint32_t>(length)};
  matcher.head_lengths[bytes & 0xFFU] |= static_cast<std::uint8_t>(1U << (length - 1));
  if (length < three_bytes) {
    matcher.has_short_heads = true;
    return;
  }
  set_filter_bit(matcher, bytes, head_key(length));
  set_filter_bit(matcher, first_bytes(bytes, three_bytes), FilterKey::long_head_start);
  matcher.has_three_byte_heads = matcher.has_three_byte_heads || length == three_bytes;
}

// ---- Building

// A name's number with its first eight bytes as one number (0 past its end), which decides its
// place in byte order unless another name has the same eight.
struct Keyed {
  std::uint64_t key;
  std::uint32_t number;
};

// Stable sort by key, a byte at a time from the lowest: no comparison decides a branch, as those
// of a comparison sort do at random.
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

// The numbers of the non-empty names in byte order of their names, equal names in ascending
// order. The first eight bytes decide almost every place; names that share them are put in
// order by all their bytes.
std::vector<std::uint32_t> sorted_order(const std::vector<std::string_view> &names) {
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (std::size_t number = 0; number < names.size(); ++number) {
    const std::string_view name = names[number];
    if (name.empty())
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
  // equal names in ascending order.
  for (auto run = keyed.begin(); run != keyed.end();) {
    const auto run_end = std::find_if(run, keyed.end(),
                                      [&run](const Keyed &entry) { return entry.key != run->key; });
    if (run_end - run > 1) {
      std::stable_sort(
          run, run_end,
          [&names](const Keyed &a, const Keyed &b) { return names[a.number] < names[b.number]; });
    }
    run = run_end;
  }
  std::vector<std::uint32_t> order(keyed.size());
  std::transform(keyed.begin(), keyed.end(), order.begin(),
                 [](const Keyed &entry) { return entry.number; });
  return order;
}

void collect_distinct(NameMatcher &matcher, const std::vector<std::string_view> &names) {
  matcher.members = sorted_order(names);
  // Made at their final size at once: growing would copy them and touch fresh pages each time.
  std::size_t total_length = 0;
  for (const std::uint32_t member : matcher.members)
    total_length += names[member].size();
  matcher.name_bytes.reserve(total_length + word_bytes);
  matcher.distinct.reserve(matcher.members.size() + 1);
  std::string_view previous;
  for (std::size_t k = 0; k < matcher.members.size(); ++k) {
    const std::string_view name = names[matcher.members[k]];
    if (k != 0 && name == previous)
      continue;
    const auto offset = static_cast<std::uint32_t>(matcher.name_bytes.size());
    matcher.name_bytes.insert(matcher.name_bytes.end(), name.begin(), name.end());
    matcher.distinct.push_back({offset, static_cast<std::uint32_t>(name.size()),
                                static_cast<std::uint32_t>(k), matcher.members[k], 0, no_name});
    previous = name;
  }
  matcher.distinct.push_back({static_cast<std::uint32_t>(matcher.name_bytes.size()), 0,
                              static_cast<std::uint32_t>(matcher.members.size()), 0, 0, no_name});
  // Room behind the last name for a comparison a word at a time.
  matcher.name_bytes.insert(matcher.name_bytes.end(), word_bytes, '\0');
}

bool same_head(std::string_view a, std::string_view b) {
  return head_length(a) == head_length(b) &&
         a.substr(0, head_length(a)) == b.substr(0, head_length(b));
}

// Names with one head stand together in byte order; within a group the names that are prefixes
// of a name are those on the stack of prefixes when it comes. Each name learns how many names
// of its group follow from it on; only the first one's count is read.
void form_groups(NameMatcher &matcher) {
  const std::size_t count = matcher.distinct.size() - 1;
  std::vector<std::int32_t> prefixes;
  std::size_t group_start = 0;
  for (std::size_t d = 0; d <= count; ++d) {
    const std::string_view name = d < count ? text_of(matcher, matcher.distinct[d]) : "";
    if (d == count || (d != 0 && !same_head(text_of(matcher, matcher.distinct[d - 1]), name))) {
      for (std::size_t member = group_start; member < d; ++member)
        matcher.distinct[member].group_size = static_cast<std::uint32_t>(d - member);
      group_start = d;
      prefixes.clear();
    }
    if (d == count)
      break;
    while (!prefixes.empty() &&
           !name.starts_with(
               text_of(matcher, matcher.distinct[static_cast<std::size_t>(prefixes.back())])))
      prefixes.pop_back();
    if (!prefixes.empty())
      matcher.distinct[d].shorter_prefix = prefixes.back();
    prefixes.push_back(static_cast<std::int32_t>(d));
  }
}

// At most seven heads in ten slots keeps the probe sequences short; 64 filter bits to a
// head, which sets two, leave about one bit in 33 set.
void fill_head_table(NameMatcher &matcher) {
  const std::size_t count = matcher.distinct.size() - 1;
  std::size_t groups = 0;
  for (std::size_t d = 0; d < count; d += matcher.distinct[d].group_size)
    ++groups;
  matcher.heads.assign(std::bit_ceil(groups * 10 / 7 + 1), HeadSlot{});
  const std::size_t filter_size =
      std::bit_ceil(std::max<std::size_t>(groups * 64, filter_word_bits));
  matcher.filter_shift = 32U - static_cast<unsigned>(std::countr_zero(filter_size));
  matcher.long_head_filter.assign(filter_size / filter_word_bits, 0);
  for (std::size_t d = 0; d < count; d += matcher.distinct[d].group_size) {
    const std::string_view name = text_of(matcher, matcher.distinct[d]);
    add_head(matcher, head_bytes(name, 0), head_length(name), static_cast<std::uint32_t>(d));
  }
}

// ---- Finding

// What every step of one search shares: the matcher, the text, and where found names go.
struct Search {
  const NameMatcher &matcher;
  std::string_view text;
  std::uint32_t text_stamp;
  std::vector<std::uint32_t> &stamp;
  std::vector<int> &found;
};

// Appends distinct name `d` and the names below it on its prefix chain, up to the first one
// already stamped for this text: that one had its whole chain stamped with it.
void report_chain(const Search &search, std::int32_t d) {
  const NameMatcher &matcher = search.matcher;
  while (d != no_name) {
    const auto at = static_cast<std::size_t>(d);
    const DistinctName &name = matcher.distinct[at];
    if (search.stamp[name.lead_member] == search.text_stamp)
      return;
    for (std::uint32_t k = name.first_member; k < matcher.distinct[at + 1].first_member; ++k) {
      search.stamp[matcher.members[k]] = search.text_stamp;
      search.found.push_back(static_cast<int>(matcher.members[k]));
    }
    d = matcher.distinct[at].shorter_prefix;
  }
}

// Whether `rest` begins with `name`, whose first `known` bytes it is known to hold. Most names
// are short: the bytes after those are compared eight at a time where the text has eight to
// read (a name in `name_bytes` has room behind it), which decides one branch whatever the
// name's length, and one by one at the text's end.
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
      const std::size_t left = name.size() - k;
      const std::uint64_t mask =
          left >= word_bytes ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * left)) - 1;
      if (((text_word ^ name_word) & mask) != 0)
        return false;
    }
  }
  for (; k < name.size(); ++k)
    if (name[k] != rest[k])
      return false;
  return true;
}

std::size_t common_length(std::string_view a, std::string_view b) {
  const auto differs = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(differs.first - a.begin());
}

// Reports the names of the group from distinct name `first` that `rest` begins with; `rest`
// begins with the group's head. In a larger group the longest of them is a prefix of the last
// name not above `rest` in byte order, and so lies on that name's prefix chain.
void find_in_group(const Search &search, std::size_t first, std::string_view rest) {
  const NameMatcher &matcher = search.matcher;
  const DistinctName &lead = matcher.distinct[first];
  if (lead.group_size == 1) {
    if (begins_with(rest, text_of(matcher, lead), longest_head))
      report_chain(search, static_cast<std::int32_t>(first));
    return;
  }
  const auto group = matcher.distinct.begin() + static_cast<std::ptrdiff_t>(first);
  const auto above = std::upper_bound(group, group + lead.group_size, rest,
                                      [&matcher](std::string_view text, const DistinctName &name) {
                                        return text < text_of(matcher, name);
                                      });
  if (above == group)
    return;
  auto d = static_cast<std::int32_t>(above - 1 - matcher.distinct.begin());
  const std::size_t matched =
      common_length(text_of(matcher, matcher.distinct[static_cast<std::size_t>(d)]), rest);
  while (d != no_name && matcher.distinct[static_cast<std::size_t>(d)].length > matched)
    d = matcher.distinct[static_cast<std::size_t>(d)].shorter_prefix;
  report_chain(search, d);
}

// A head of `length` bytes at `start`, whose bytes are `bytes`.
void find_head(const Search &search, std::size_t start, std::uint32_t bytes, std::size_t length) {
  const std::int32_t first = group_of(search.matcher, first_bytes(bytes, length), length);
  if (first != no_name)
    find_in_group(search, static_cast<std::size_t>(first), search.text.substr(start));
}

constexpr unsigned short_lengths = 0b0011; // bits of head_lengths for heads of one or two bytes

// The names of one or two bytes: looked up where the byte table says one may start.
void find_short_names(const Search &search) {
  const NameMatcher &matcher = search.matcher;
  const std::string_view text = search.text;
  for (std::size_t start = 0; start < text.size(); ++start) {
    const unsigned lengths = matcher.head_lengths[byte_at(text, start)] & short_lengths;
    if (lengths == 0)
      continue;
    const std::uint32_t bytes = head_bytes(text, start);
    for (std::size_t length = 1; length < three_bytes && length <= text.size() - start; ++length)
      if ((lengths >> (length - 1) & 1U) != 0)
        find_head(search, start, bytes, length);
  }
}

// Positions are tested in runs of this many: each run's candidates are gathered first.
constexpr std::size_t candidate_run = 64;

// The positions from `first` up to `end` (at most a run) whose first three bytes may start a
// head of three or four bytes, as offsets from `first`; their count. Most positions start none,
// and which do is not to be foreseen, so the test decides no branch: every position is written
// and only a candidate counted.
std::size_t gather_candidates(const NameMatcher &matcher, std::string_view text, std::size_t first,
                              std::size_t end, std::array<std::uint8_t, candidate_run> &offsets) {
  std::size_t count = 0;
  for (std::size_t start = first; start < end; ++start) {
    const std::uint32_t first_three =
        first_bytes(four_bytes_at(bytes_of(text) + start), three_bytes);
    offsets[count] = static_cast<std::uint8_t>(start - first);
    count += may_be(matcher, first_three, FilterKey::long_head_start) ? 1 : 0;
  }
  return count;
}

// The longer names: looked up where the filter lets the three or four bytes from a position
// through, after one test of their first three has passed most positions over. The last three
// positions have no room for four.
void find_long_names(const Search &search) {
  const NameMatcher &matcher = search.matcher;
  const std::string_view text = search.text;
  const auto look_up = [&](std::size_t start, std::uint32_t bytes, std::size_t length) {
    if (may_be(matcher, bytes, head_key(length)))
      find_head(search, start, bytes, length);
  };
  const std::size_t four_byte_end = text.size() < longest_head ? 0 : text.size() - longest_head + 1;
  std::array<std::uint8_t, candidate_run> offsets{};
  for (std::size_t first = 0; first < four_byte_end; first += candidate_run) {
    const std::size_t end = std::min(first + candidate_run, four_byte_end);
    const std::size_t count = gather_candidates(matcher, text, first, end, offsets);
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t start = first + offsets[k];
      const std::uint32_t bytes = four_bytes_at(bytes_of(text) + start);
      look_up(start, bytes, longest_head);
      if (matcher.has_three_byte_heads)
        look_up(start, first_bytes(bytes, three_bytes), three_bytes);
    }
  }
  for (std::size_t start = four_byte_end;
       start + three_bytes <= text.size() && matcher.has_three_byte_heads; ++start)
    look_up(start, head_bytes(text, start), three_bytes);
}

} // namespace

NameMatcher build_matcher(const std::vector<std::string_view> &names) {
  NameMatcher matcher;
  collect_distinct(matcher, names);
  form_groups(matcher);
  fill_head_table(matcher);
  return matcher;
}

void find_names(const NameMatcher &matcher, std::string_view text, std::uint32_t text_stamp,
                std::vector<std::uint32_t> &stamp, std::vector<int> &found) {
  const Search search{matcher, text, text_stamp, stamp, found};
  if (matcher.has_short_heads)
    find_short_names(search);
  find_long_names(search);
}

} // namespace morvane
