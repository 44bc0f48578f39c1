#include "analysis/dead_code.h"

#include "analysis/words.h"
#include "crossref/definitions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace morvane {

namespace {

// Units 1 to the number of procedures are the procedures, the next ones the runs of code outside
// them; 0 stands for the lines outside every unit, which are live.
struct Units {
  std::uint32_t count = 0;
  std::vector<std::uint32_t> of_label;             // per entry, 0 for a label that starts no code
  std::vector<std::uint32_t> of_line;              // per line of the uses table
  std::vector<std::uint32_t> falls_into;           // per unit, at index unit - 1; 0 for none
  std::vector<std::uint32_t> entered_from_outside; // the units lines outside every unit fall into
};

bool is_end_directive(const AnalysedLabel &label) {
  return equal_in_capitals(label.name, "END");
}

// A label of code outside the procedures: one on a line of code, or one that some line names and
// that stands alone on its line but for a comment. The END directive, which the tool takes for a
// label too, is none; nor is a word alone that no line names, such as ENDIF or PAGE, which the
// tool takes for labels as well.
bool starts_run(const AnalysedLabel &label, LineCode code, const std::vector<bool> &names_used) {
  if (is_end_directive(label))
    return false;
  if (label.stands_alone)
    return names_used[index_of(label.name_entry)];
  return label.kind == code_kind && code != LineCode::none;
}

// The labels that start a run of code outside every procedure, per line of the uses table.
std::vector<std::uint32_t> find_run_starts(const UsesTable &uses,
                                           const ProcedureTable &procedures) {
  std::vector<bool> names_used(uses.labels.size(), false);
  for (const Use &use : uses.uses)
    names_used[index_of(use.entry)] = true;
  std::vector<std::uint32_t> starts(uses.lines.size(), 0);
  for (std::size_t k = 0; k < uses.labels.size(); ++k) {
    const AnalysedLabel &label = uses.labels[k];
    const std::size_t position = line_position(uses, label.line_index);
    if (position == uses.lines.size() || uses.lines[position].index != label.line_index)
      continue;
    if (procedures.line_procedure[position] == 0 && starts[position] == 0 &&
        starts_run(label, uses.lines[position].code, names_used))
      starts[position] = static_cast<std::uint32_t>(k + 1);
  }
  return starts;
}

void link(Units &units, std::uint32_t from, std::uint32_t to) {
  if (from == 0)
    units.entered_from_outside.push_back(to);
  else
    units.falls_into[index_of(from)] = to;
}

// The units, and where the flow goes on from one outside the procedures: into the unit of the
// next line, unless its last instruction is a jump or return.
Units find_units(const UsesTable &uses, const ProcedureTable &procedures) {
  Units units;
  units.count = static_cast<std::uint32_t>(procedures.procedures.size());
  units.of_label = procedures.label_procedure;
  units.of_line = procedures.line_procedure;
  units.falls_into.assign(units.count, 0);
  const std::vector<std::uint32_t> starts = find_run_starts(uses, procedures);
  bool after_line_outside = false; // the line before stands outside every procedure
  std::uint32_t previous = 0;      // and in this unit
  bool flows_on = false;           // and the flow goes on after it
  for (std::size_t line = 0; line < uses.lines.size(); ++line) {
    const std::uint32_t procedure = procedures.line_procedure[line];
    if (procedure != 0) {
      if (after_line_outside && flows_on)
        link(units, previous, procedure);
      after_line_outside = false;
      continue;
    }
    std::uint32_t unit = after_line_outside ? previous : 0;
    if (starts[line] != 0) {
      unit = ++units.count;
      units.falls_into.push_back(0);
      units.of_label[index_of(starts[line])] = unit;
    }
    if (!after_line_outside || unit != previous) {
      if (after_line_outside && flows_on)
        link(units, previous, unit);
      flows_on = true; // a unit with no instruction yet runs on into the next
    }
    units.of_line[line] = unit;
    after_line_outside = true;
    previous = unit;
    if (uses.lines[line].code != LineCode::none)
      flows_on = uses.lines[line].code == LineCode::instruction;
  }
  return units;
}

// Lists of numbers grouped by a key from 0 to `keys` - 1, in one block (a compressed sparse
// row): the list of key k is `items[first[k]]` to `items[first[k + 1]]`.
struct GroupedLists {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> items;
};

struct KeyedItem {
  std::uint32_t key = 0;
  std::uint32_t item = 0;
};

GroupedLists group_by_key(std::size_t keys, const std::vector<KeyedItem> &pairs) {
  GroupedLists lists;
  lists.first.assign(keys + 1, 0);
  for (const KeyedItem &pair : pairs)
    ++lists.first[pair.key + 1];
  for (std::size_t k = 0; k < keys; ++k)
    lists.first[k + 1] += lists.first[k];
  std::vector<std::uint32_t> next(lists.first.begin(), lists.first.end() - 1);
  lists.items.resize(pairs.size());
  for (const KeyedItem &pair : pairs)
    lists.items[next[pair.key]++] = pair.item;
  return lists;
}

// The live units found so far, and those whose uses are still to be followed.
struct Liveness {
  const Units &units;
  GroupedLists units_of_name; // per first entry of a name, from 0: the units of its labels
  std::vector<bool> live;     // per unit, at index unit
  std::vector<std::uint32_t> to_follow;
};

void mark_unit(Liveness &liveness, std::uint32_t unit) {
  if (unit == 0 || liveness.live[unit])
    return;
  liveness.live[unit] = true;
  liveness.to_follow.push_back(unit);
}

void mark_name(Liveness &liveness, std::uint32_t entry) {
  const GroupedLists &lists = liveness.units_of_name;
  for (std::uint32_t k = lists.first[index_of(entry)]; k < lists.first[entry]; ++k)
    mark_unit(liveness, lists.items[k]);
}

Liveness start_liveness(const UsesTable &uses, const Units &units) {
  std::vector<KeyedItem> units_of_labels;
  for (std::size_t k = 0; k < uses.labels.size(); ++k)
    if (units.of_label[k] != 0)
      units_of_labels.push_back(
          {static_cast<std::uint32_t>(index_of(uses.labels[k].name_entry)), units.of_label[k]});
  return {units,
          group_by_key(uses.labels.size(), units_of_labels),
          std::vector<bool>(units.count + 1, false),
          {}};
}

// The place of every use's line in the lines of the uses table, the uses being in listing
// order.
std::vector<std::uint32_t> use_positions(const UsesTable &uses) {
  std::vector<std::uint32_t> positions(uses.uses.size());
  std::size_t position = 0;
  for (std::size_t k = 0; k < uses.uses.size(); ++k) {
    while (position < uses.lines.size() && uses.lines[position].index < uses.uses[k].line_index)
      ++position;
    positions[k] = static_cast<std::uint32_t>(position);
  }
  return positions;
}

// The unit of the line of use `k`; 0 for a line outside the lines of the uses table, which does
// not happen.
std::uint32_t unit_of_use(const Liveness &liveness, const std::vector<std::uint32_t> &positions,
                          std::size_t k) {
  const std::uint32_t position = positions[k];
  return position < liveness.units.of_line.size() ? liveness.units.of_line[position] : 0;
}

// The roots: the names the END line gives, or the first line of code; the labels whose address
// is taken or that stand in data; the names used outside every unit, and the units those lines
// fall into.
void mark_roots(Liveness &liveness, const UsesTable &uses,
                const std::vector<std::uint32_t> &positions) {
  std::vector<bool> end_lines(uses.lines.size() + 1, false);
  for (const AnalysedLabel &label : uses.labels)
    if (is_end_directive(label) && !label.kind.empty())
      end_lines[line_position(uses, label.line_index)] = true;
  bool end_names_one = false;
  for (std::size_t k = 0; k < uses.uses.size(); ++k) {
    const Use &use = uses.uses[k];
    if (!use.whole)
      continue;
    const bool on_end_line = end_lines[positions[k]];
    end_names_one = end_names_one || on_end_line;
    if (on_end_line || use.kind == UseKind::address || use.kind == UseKind::data ||
        unit_of_use(liveness, positions, k) == 0)
      mark_name(liveness, use.entry);
  }
  if (!end_names_one) {
    const auto first_code =
        std::find_if(uses.lines.begin(), uses.lines.end(),
                     [](const AnalysedLine &line) { return line.code != LineCode::none; });
    if (first_code != uses.lines.end())
      mark_unit(liveness,
                liveness.units.of_line[static_cast<std::size_t>(first_code - uses.lines.begin())]);
  }
  for (const std::uint32_t unit : liveness.units.entered_from_outside)
    mark_unit(liveness, unit);
}

// Follows the live units to a fixed point: each name used in one, and the unit it falls into.
void follow_live_units(Liveness &liveness, const UsesTable &uses,
                       const std::vector<std::uint32_t> &positions) {
  std::vector<KeyedItem> names_in_units;
  for (std::size_t k = 0; k < uses.uses.size(); ++k)
    if (uses.uses[k].whole)
      names_in_units.push_back({unit_of_use(liveness, positions, k), uses.uses[k].entry});
  const GroupedLists names_used = group_by_key(liveness.units.count + 1, names_in_units);
  while (!liveness.to_follow.empty()) {
    const std::uint32_t unit = liveness.to_follow.back();
    liveness.to_follow.pop_back();
    for (std::uint32_t k = names_used.first[unit]; k < names_used.first[unit + 1]; ++k)
      mark_name(liveness, names_used.items[k]);
    mark_unit(liveness, liveness.units.falls_into[index_of(unit)]);
  }
}

} // namespace

DeadCode find_dead_code(const UsesTable &uses, const ProcedureTable &procedures) {
  const Units units = find_units(uses, procedures);
  const std::vector<std::uint32_t> positions = use_positions(uses);
  Liveness liveness = start_liveness(uses, units);
  mark_roots(liveness, uses, positions);
  follow_live_units(liveness, uses, positions);
  std::vector<bool> names_used(uses.labels.size(), false);
  for (const Use &use : uses.uses)
    names_used[index_of(use.entry)] = true;
  DeadCode dead;
  dead.unused.reserve(uses.labels.size());
  dead.dead.reserve(uses.labels.size());
  for (std::size_t k = 0; k < uses.labels.size(); ++k) {
    dead.unused.push_back(!names_used[index_of(uses.labels[k].name_entry)]);
    dead.dead.push_back(units.of_label[k] != 0 && !liveness.live[units.of_label[k]]);
  }
  return dead;
}

} // namespace morvane
