#include "crossref/label_table.h"

#include "listing/scanner.h"
#include "text/failure.h"

#include <cstddef>
#include <new>

namespace morvane {

LabelTable label_table;

namespace {

// Where the label table raises its failures.
enum Position : int {
  table_out_of_memory = 700,
  entry_out_of_range = 701,
  position_out_of_range = 702,
  share_out_of_range = 703,
};

} // namespace

void reset_label_table() {
  label_table = LabelTable{};
}

Integer share_of_budget(Integer label_count) {
  if (label_count < 1)
    raise_failure(failure::overflow, share_out_of_range);
  return static_cast<Integer>(reference_budget / label_count);
}

void create_label_table() {
  const Integer label_count = scanner.label_count;
  const Integer refs_per_label = share_of_budget(label_count);
  const auto entries = static_cast<std::size_t>(label_count);
  try {
    // Starting from a fresh table drops the old columns; resizing them in place would keep earlier
    // entries.
    label_table = LabelTable{};
    label_table.label_name.resize(entries);
    label_table.label_kind.resize(entries);
    label_table.definition_line.resize(entries, 0);
    label_table.reference_lines.resize(entries * static_cast<std::size_t>(refs_per_label), 0);
  } catch (const std::bad_alloc &) {
    raise_failure(failure::out_of_memory, table_out_of_memory);
  }
  // Set only once the columns exist: after a failed allocation the capacity is still 0, so
  // reference_line refuses every entry.
  label_table.capacity = label_count;
  label_table.refs_per_label = refs_per_label;
}

void raise_outside_table(bool entry_outside) {
  raise_failure(failure::index_out_of_range,
                entry_outside ? entry_out_of_range : position_out_of_range);
}

} // namespace morvane
