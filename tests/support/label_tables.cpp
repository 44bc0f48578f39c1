#include "support/label_tables.h"

#include "crossref/label_table.h"
#include "listing/scanner.h"

#include <cstddef>

namespace morvane::testing {

void create_table(const std::vector<Label> &labels, Integer label_count) {
  scanner.label_count = label_count != 0 ? label_count : static_cast<Integer>(labels.size());
  create_label_table();
  label_table.entries_in_use = static_cast<int>(scanner.label_count);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    label_table.label_name[k] = labels[k].name;
    label_table.label_kind[k] = labels[k].kind;
    label_table.definition_line[k] = labels[k].definition_line;
    for (std::size_t j = 0; j < labels[k].references.size(); ++j)
      reference_line(static_cast<int>(k) + 1, static_cast<int>(j) + 1) = labels[k].references[j];
  }
}

} // namespace morvane::testing
