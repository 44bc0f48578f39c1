#pragma once

// Finding many names at once in a text: a matcher built once from the names, and a search
// record that carries what one text's search leaves for the next.
//
// A matcher is made of parts, each a standard technique, in a file pair of its own:
//
//   name_set    the names in byte order (an LSD radix sort of their first eight bytes), each
//               distinct name once with the names given equal to it and its chain: the next
//               name that every text holding it holds too; how a found name is reported
//   one_table   an Aho-Corasick automaton of every name with its failure links resolved into
//               one dense table of transitions over classes of bytes: one lookup a byte of
//               text. Chosen where that table fits in `dense_table_limit` bytes (a few
//               thousand short names)
//   head_table  else, for the names up to 32 bytes: a hash table of their first four bytes
//               (open addressing, linear probing) behind a Bloom-style filter; a head's group
//               of names is searched by a branch-free lower bound on their next eight bytes
//   long_names  and for the longer names: an Aho-Corasick automaton with failure links, its
//               trie in preorder so that a first child is the next state, its outputs behind a
//               rank directory; at most about 7 bytes a byte of distinct names
//
// matcher.cpp chooses the parts and runs them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace morvane {

// The tables a matcher is made of; only the matcher's own code knows them.
struct MatcherTables;

// A matcher of a list of names, name i being reported as i. Its tables never change once built.
struct NameMatcher {
  std::shared_ptr<const MatcherTables> tables;
  std::size_t name_count = 0;
};

// What a search keeps from one text to the next: per name, the stamp of the last text it was
// found in, the stamp of the current text, and the names found in it (the first `found_count`
// of `found`, which has room for every name: a text finds each once at most); room for the
// names a search meets before it reports them.
struct NameSearch {
  std::vector<std::uint32_t> stamps;
  std::uint32_t stamp = 0;
  std::vector<int> found;
  std::size_t found_count = 0;
  std::vector<std::uint32_t> met;
};

// The most bytes the matcher's one table may take: where its names need more, the head table
// and the long names' automaton are made instead. A megabyte holds a few thousand short names;
// larger tables take longer to make than they save.
constexpr std::size_t default_dense_table_limit = std::size_t{1} << 20;

// The most names a matcher takes: a slot of the head table numbers a name in the 25 high bits of
// its tag. A listing holds at most 32,767 labels.
constexpr std::size_t most_names = (std::size_t{1} << 25) - 1;

// Builds the matcher of `names`, at most `most_names` of them. A name may occur more than once;
// an empty name, which stands in every text, is never reported.
NameMatcher build_matcher(const std::vector<std::string_view> &names,
                          std::size_t dense_table_limit = default_dense_table_limit);

// The bytes the matcher's tables take.
std::size_t matcher_bytes(const NameMatcher &matcher);

// A search record for `matcher`, before its first text.
NameSearch start_search(const NameMatcher &matcher);

// Leaves in `search` the names that occur in `text`, each once; names equal to one another
// stand together, in ascending order.
void find_names(const NameMatcher &matcher, std::string_view text, NameSearch &search);

// The names the last text searched holds, as `find_names` left them.
inline std::span<const int> found_names(const NameSearch &search) {
  return {search.found.data(), search.found_count};
}

} // namespace morvane
