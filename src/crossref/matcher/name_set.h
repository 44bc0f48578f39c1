#pragma once

// The names a matcher finds as a set in byte order: each distinct name once, with the numbers of
// the names given equal to it and the next name of its chain; and how a search reports a name
// it has found, which every part of the matcher shares.

#include "crossref/matcher/matcher.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane::matching {

constexpr std::int32_t no_name = -1;
constexpr std::size_t word_bytes = sizeof(std::uint64_t);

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

inline unsigned char byte_at(std::string_view text, std::size_t offset) {
  return static_cast<unsigned char>(text[offset]);
}

inline const unsigned char *bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char *>(text.data());
}

inline std::string_view text_of(const NameSet &set, const DistinctName &name) {
  return {set.name_bytes.data() + name.offset, name.length};
}

inline std::size_t distinct_count(const NameSet &set) {
  return set.distinct.size() - 1;
}

// The bytes a table's room takes.
template <typename T> std::size_t capacity_bytes(const std::vector<T> &column) {
  return column.capacity() * sizeof(T);
}

std::size_t set_bytes(const NameSet &set);

// The length of the prefix `a` and `b` share.
std::size_t common_length(std::string_view a, std::string_view b);

// The numbers of the names other than the empty ones, in byte order of their names, equal names
// in ascending order.
std::vector<std::uint32_t> sorted_order(const std::vector<std::string_view> &names);

// Whether a name set holds its names' bytes: the long names' trie holds those of its names.
enum class NameBytes { copied, left_out };

// The set of the names numbered in `order`, in that order, each distinct name once.
NameSet collect_distinct(const std::vector<std::string_view> &names,
                         std::vector<std::uint32_t> order, NameBytes bytes = NameBytes::copied);

// ---- Reporting the names found

// What every step of one search shares: the set searched, the text, and where found names go.
struct Search {
  const NameSet &names;
  std::string_view text;
  NameSearch &record;
};

// Appends the name given as `member`, stamped for this text. The room for every name was made
// with the search record, so nothing is tested before the store (workload 4: 29.56 M
// instructions a run before, 27.97 M after).
[[gnu::always_inline]] inline void report_member(NameSearch &record, std::uint32_t member) {
  record.stamps[member] = record.stamp;
  record.found[record.found_count++] = static_cast<int>(member);
}

inline bool is_stamped(const NameSearch &record, std::uint32_t member) {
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

} // namespace morvane::matching
