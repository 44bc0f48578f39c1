#include "analysis/procedures.h"

#include "crossref/definitions.h"

#include <algorithm>
#include <cstddef>

namespace morvane {

namespace {

// The entries of `labels` in the order of their lines.
std::vector<std::uint32_t> entries_in_listing_order(const std::vector<AnalysedLabel> &labels) {
  std::vector<std::uint32_t> entries(labels.size());
  for (std::size_t k = 0; k < entries.size(); ++k)
    entries[k] = static_cast<std::uint32_t>(k + 1);
  std::stable_sort(entries.begin(), entries.end(), [&labels](std::uint32_t a, std::uint32_t b) {
    return labels[index_of(a)].line_index < labels[index_of(b)].line_index;
  });
  return entries;
}

bool is_code_label(const AnalysedLabel &label) {
  return label.kind == code_kind || label.kind.empty();
}

// What the walk through the labels keeps: the procedures still open, innermost last.
struct ProcedureWalk {
  ProcedureTable &table;
  const std::vector<AnalysedLabel> &labels;
  std::vector<std::uint32_t> open;
};

void open_procedure(ProcedureWalk &walk, std::uint32_t entry) {
  const AnalysedLabel &label = walk.labels[index_of(entry)];
  walk.table.procedures.push_back({entry, 0, label.line_index, label.line_index});
  const auto procedure = static_cast<std::uint32_t>(walk.table.procedures.size());
  walk.open.push_back(procedure);
  walk.table.label_procedure[index_of(entry)] = procedure;
}

// Closes the innermost open procedure of the ENDP line's name, and every one inside it with it;
// false when none of that name is open.
bool close_procedure(ProcedureWalk &walk, std::uint32_t end_entry) {
  const AnalysedLabel &end = walk.labels[index_of(end_entry)];
  const auto named = std::find_if(walk.open.rbegin(), walk.open.rend(), [&](std::uint32_t open) {
    return walk.labels[index_of(walk.table.procedures[index_of(open)].entry)].name == end.name;
  });
  if (named == walk.open.rend())
    return false;
  const std::uint32_t closed = *named;
  for (auto inner = walk.open.rbegin(); inner != walk.open.rend(); ++inner) {
    walk.table.procedures[index_of(*inner)].last_line = end.line_index;
    if (*inner == closed)
      break;
  }
  walk.table.procedures[index_of(closed)].end_entry = end_entry;
  walk.table.label_procedure[index_of(end_entry)] = closed;
  walk.open.erase(std::next(named).base(), walk.open.end());
  return true;
}

// The innermost procedure of every line of the uses table, in one sweep: the procedures nest,
// and come in the order of their first lines, an inner one after the one around it.
void find_line_procedures(const UsesTable &uses, ProcedureTable &table) {
  table.line_procedure.assign(uses.lines.size(), 0);
  std::vector<std::uint32_t> open;
  std::size_t next = 0;
  for (std::size_t position = 0; position < uses.lines.size(); ++position) {
    const std::uint32_t line = uses.lines[position].index;
    for (; next < table.procedures.size() && table.procedures[next].first_line <= line; ++next)
      open.push_back(static_cast<std::uint32_t>(next + 1));
    while (!open.empty() && table.procedures[index_of(open.back())].last_line < line)
      open.pop_back();
    table.line_procedure[position] = open.empty() ? 0 : open.back();
  }
}

// The calls, in listing order as the uses are.
void find_calls(const UsesTable &uses, ProcedureTable &table) {
  std::size_t position = 0;
  for (const Use &use : uses.uses) {
    if (use.kind != UseKind::call || !use.whole)
      continue;
    while (position < uses.lines.size() && uses.lines[position].index < use.line_index)
      ++position;
    const std::uint32_t caller =
        position < uses.lines.size() && uses.lines[position].index == use.line_index
            ? table.line_procedure[position]
            : 0;
    table.calls.push_back(
        {use.line_index, use.entry, caller, table.label_procedure[index_of(use.entry)]});
  }
}

} // namespace

ProcedureTable find_procedures(const UsesTable &uses) {
  ProcedureTable table;
  table.label_procedure.assign(uses.labels.size(), 0);
  ProcedureWalk walk{table, uses.labels, {}};
  for (const std::uint32_t entry : entries_in_listing_order(uses.labels)) {
    const AnalysedLabel &label = uses.labels[index_of(entry)];
    if (label.kind == procedure_kind) {
      open_procedure(walk, entry);
      continue;
    }
    if (label.ends_procedure && close_procedure(walk, entry))
      continue;
    if (is_code_label(label) && !walk.open.empty())
      table.label_procedure[index_of(entry)] = walk.open.back();
  }
  const std::uint32_t last_line = uses.line_count == 0 ? 0 : uses.line_count - 1;
  for (const std::uint32_t open : walk.open)
    table.procedures[index_of(open)].last_line = last_line;
  find_line_procedures(uses, table);
  find_calls(uses, table);
  return table;
}

} // namespace morvane
