#pragma once

// The names longer than `longest_compared_name` bytes, found by an automaton that reads each
// byte of the text once, so that no name, however long and however many share its start, makes
// a byte of text cost more than a bounded amount.

#include "crossref/matcher/name_set.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane::matching {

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

// The automaton of the set's names, which are `given`'s; the set holds no bytes of its own
// (NameBytes::left_out). Past the states that 30 bits number (a gigabyte of distinct names) it
// cannot be made, and throws std::bad_alloc as the tables would.
LongNameAutomaton automaton_of(const std::vector<std::string_view> &given, NameSet set);

// Reports the automaton's names that `search`'s text holds.
void find_long_names(const Search &search, const LongNameAutomaton &automaton);

std::size_t long_names_bytes(const LongNameAutomaton &automaton);

} // namespace morvane::matching
