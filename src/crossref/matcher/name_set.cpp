#include "crossref/matcher/name_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace morvane::matching {

namespace {

// A name's number with its first eight bytes as one number (0 past its end), which decides its
// place in byte order unless another name has the same eight.
struct Keyed {
  std::uint64_t key;
  std::uint32_t number;
};

// An LSD radix sort by key, stable, a byte at a time from the lowest: no comparison decides a
// branch, as those of a comparison sort do at random (2% of workload 1 against
// std::stable_sort).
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

} // namespace

// The first eight bytes decide almost every place; names that share them are put in order by all
// their bytes.
std::vector<std::uint32_t> sorted_order(const std::vector<std::string_view> &names) {
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (std::size_t number = 0; number < names.size(); ++number) {
    const std::string_view name = names[number];
    if (name.empty())
      continue; // it stands in every text, and is never reported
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

NameSet collect_distinct(const std::vector<std::string_view> &names,
                         std::vector<std::uint32_t> order, NameBytes bytes) {
  NameSet set;
  set.members = std::move(order);
  const bool copied = bytes == NameBytes::copied;
  // Made at their final size at once: growing would copy them and touch fresh pages each time
  // (10 page faults and 0.17 M instructions fewer on workload 1).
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

std::size_t set_bytes(const NameSet &set) {
  return capacity_bytes(set.distinct) + capacity_bytes(set.name_bytes) +
         capacity_bytes(set.members);
}

} // namespace morvane::matching
