#pragma once

// The label table: for every label line of the listing its name, kind, defining line and the
// lines that mention it.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr int reference_budget = 30000;

// Entries are numbered from 1; entry n lives at index n - 1 of each column. The table is sized
// by `create_label_table`, filled by the passes named beside its columns and read by the report;
// reset with the rest before a run (`reset_label_table`).
struct LabelTable {
  int capacity = 0;           // entries created: the bound of every entry and of `label_count`
  Integer refs_per_label = 0; // set with the table, the bound of every reference position
  // Set by the definition pass, read by the report: the entries it filled, the first ones.
  int entries_in_use = 0;
  // Set by the definition pass.
  std::vector<Text> label_name;
  std::vector<std::string_view> label_kind; // one of the kind texts, or empty
  std::vector<Integer> definition_line;
  // Filled by the reference pass: refs_per_label positions per entry; 0 is free.
  std::vector<Integer> reference_lines;
};

extern LabelTable label_table;

// The label table's reset for a new run: no entries.
void reset_label_table();

// The share of the reference budget each of `label_count` labels gets: 30000 divided by the
// count, rounded down, 0 beyond 30000 labels; failure 6 for a count below 1, which has none.
Integer share_of_budget(Integer label_count);

// Sizes the table from `label_count` once, all entries empty: `refs_per_label` is 30000
// divided by `label_count`, rounded down.
void create_label_table();

// The index of entry `entry` (from 1) in the columns, and in any table kept per entry.
constexpr std::size_t entry_index(int entry) {
  return static_cast<std::size_t>(entry - 1);
}

// Raises failure 9 for a position outside the table.
[[noreturn]] void raise_outside_table(bool entry_outside);

// Position `j` (from 1) of the reference list of entry `entry` (from 1). Inline: the reference
// pass and the report reach every position through it.
inline Integer &reference_line(int entry, int j) {
  if (entry < 1 || entry > label_table.capacity)
    raise_outside_table(true);
  if (j < 1 || j > label_table.refs_per_label)
    raise_outside_table(false);
  const std::size_t first =
      entry_index(entry) * static_cast<std::size_t>(label_table.refs_per_label);
  return label_table.reference_lines[first + static_cast<std::size_t>(j - 1)];
}

} // namespace morvane
