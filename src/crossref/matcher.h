#pragma once

// Finding many names at once in a text: an Aho-Corasick automaton over distinct names, built
// once, whose cost per text is linear in the text's length whatever the number of names.

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

struct NameMatcher {
  // Trie nodes, numbered level by level; node 0 is the root. The edges of a node are
  // `edge_bytes` from `first_edge[node]` to `first_edge[node + 1]`, sorted by byte; edge k leads
  // to node k + 1, since the nodes are numbered in the order their edges are made.
  std::vector<std::uint32_t> first_edge;
  std::vector<unsigned char> edge_bytes;
  std::vector<std::uint32_t> root_next;   // 256 transitions of the root, complete
  std::vector<std::uint32_t> failure;     // longest proper suffix that is a trie node
  std::vector<std::int32_t> node_name;    // the name ending at the node, or -1
  std::vector<std::uint32_t> output_link; // nearest node on the failure chain with a name, or 0
};

// Builds the automaton of `names` (name i is reported as i). Names must be distinct and non-empty.
NameMatcher build_matcher(const std::vector<std::string_view> &names);

// Marks in `found` the names that occur in `text`: each one once, appended to `found` the first
// time it is seen while `stamp[name]` differs from `text_stamp`, which is then stored there.
// `stamp` has one slot per name.
void find_names(const NameMatcher &matcher, std::string_view text, std::uint32_t text_stamp,
                std::vector<std::uint32_t> &stamp, std::vector<int> &found);

} // namespace morvane
