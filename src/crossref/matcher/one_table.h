#pragma once

// Every name in one Aho-Corasick automaton whose failure links are resolved into one dense
// table of transitions, where that table is small: one lookup a byte of text.

#include "crossref/matcher/name_set.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::matching {

// Every name in one automaton held as one table, where that table is small: a row per state of
// `output_column` + 1 entries, row r beginning at entry r * (output_column + 1):
//
//   rows[row + class]          the first entry of the row of the state that a byte of that class
//                              leads to (class 0 the bytes that no name holds)
//   rows[row + output_column]  the longest distinct name that the state's path ends in, all ones
//                              for none
//
// The rows of the states that end a name come last, from `first_output_row` on, so that one
// comparison per byte of the text tells whether a name ends there. Empty when the table would
// be too large; the head table and the long names' automaton are used then.
struct OneTable {
  NameSet names;
  std::array<std::uint16_t, 256> byte_class{}; // 257 classes where names hold every byte
  std::uint32_t output_column = 0;             // the number of classes
  std::uint32_t first_output_row = 0;
  std::vector<std::uint32_t> rows;
};

// The classes of the bytes that the set's names hold, numbered from 1 in byte order; their count.
std::uint32_t classify_bytes(const NameSet &names, std::array<std::uint16_t, 256> &byte_class);

// The states of the trie of the set's names where its one table, a row of `classes` + 1
// entries a state, takes at most `limit` bytes, else 0.
std::size_t states_of_a_fitting_table(const NameSet &set, std::uint32_t classes, std::size_t limit);

// The one table of the set's names, whose trie has `states` states, with the classes of their
// bytes and the count of those.
OneTable one_table_of(NameSet set, std::size_t states,
                      const std::array<std::uint16_t, 256> &byte_class, std::uint32_t classes);

// Reports the table's names that `search`'s text holds; `search.record.met` has room for each
// distinct name.
void find_with_table(const Search &search, const OneTable &table);

std::size_t one_table_bytes(const OneTable &table);

} // namespace morvane::matching
