#include "analysis/dead_code.h"

#include "analysis/words.h"
#include "crossref/definitions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace morvane {

namespace {

std::size_t index_of(std::uint32_t number) {
  return static_cast<std::size_t>(number - 1);
}

// Units 1 to the number of procedures are the procedures, the next ones the runs of code outside
// them; 0 stands for the lines outside every unit, which are live.
struct Units {
  std::uint32_t count = 0;
  std::vector<std::uint32_t> of_label;             // per entry, 0 for a label that starts no code
  std::vector<std::uint32_t> of_line;              // per line index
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
bool starts_run(const AnalysedLabel &label, const UsesTable &uses,
                const std::vector<bool> &names_used) {
  if (is_end_directive(label))
    return false;
  if (label.stands_alone)
    return names_used[index_of(label.name_entry)];
  return label.kind == code_kind && uses.line_code[label.line_index] != LineCode::none;
}

// The labels that start a run of code outside every procedure, by line index.
std::vector<std::uint32_t> find_run_starts(const UsesTable &uses,
                                           const ProcedureTable &procedures) {
  std::vector<bool> names_used(uses.labels.size(), false);
  for (const Use &use : uses.uses)
    names_used[index_of(use.entry)] = true;
  std::vector<std::uint32_t> starts(uses.line_count, 0);
  for (std::size_t k = 0; k < uses.labels.size(); ++k) {
    const AnalysedLabel &label = uses.labels[k];
    if (label.line_index < uses.line_count && procedures.line_procedure[label.line_index] == 0 &&
        starts[label.line_index] == 0 && starts_run(label, uses, names_used))
      starts[label.line_index] = static_cast<std::uint32_t>(k + 1);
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
  for (std::uint32_t line = 0; line < uses.line_count; ++line) {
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
    if (uses.line_code[line] != LineCode::none)
      flows_on = uses.line_code[line] == LineCode::instruction;
  }
  return units;
}

// The live units found so far, and those whose uses are still to be followed.
struct Liveness {
  const Units &units;
  std::vector<std::vector<std::uint32_t>> units_of_name; // per first entry of a name
  std::vector<bool> live;                                // per unit, at index unit
  std::vector<std::uint32_t> to_follow;
};

void mark_unit(Liveness &liveness, std::uint32_t unit) {
  if (unit == 0 || liveness.live[unit])
    return;
  liveness.live[unit] = true;
  liveness.to_follow.push_back(unit);
}

void mark_name(Liveness &liveness, std::uint32_t entry) {
  for (const std::uint32_t unit : liveness.units_of_name[index_of(entry)])
    mark_unit(liveness, unit);
}

Liveness start_liveness(const UsesTable &uses, const Units &units) {
  Liveness liveness{units,
                    std::vector<std::vector<std::uint32_t>>(uses.labels.size()),
                    std::vector<bool>(units.count + 1, false),
                    {}};
  for (std::size_t k = 0; k < uses.labels.size(); ++k)
    if (units.of_label[k] != 0)
      liveness.units_of_name[index_of(uses.labels[k].name_entry)].push_back(units.of_label[k]);
  return liveness;
}

// The lines of the END directive: a label END with a name after it.
std::vector<bool> find_end_lines(const UsesTable &uses) {
  std::vector<bool> end_lines(uses.line_count, false);
  for (const AnalysedLabel &label : uses.labels)
    if (is_end_directive(label) && !label.kind.empty() && label.line_index < uses.line_count)
      end_lines[label.line_index] = true;
  return end_lines;
}

// The roots: the names the END line gives, or the first line of code; the labels whose address
// is taken or that stand in data; the names used outside every unit, and the units those lines
// fall into.
void mark_roots(Liveness &liveness, const UsesTable &uses) {
  const std::vector<bool> end_lines = find_end_lines(uses);
  bool end_names_one = false;
  for (const Use &use : uses.uses) {
    if (!use.whole || use.line_index >= uses.line_count)
      continue;
    const bool on_end_line = end_lines[use.line_index];
    end_names_one = end_names_one || on_end_line;
    if (on_end_line || use.kind == UseKind::address || use.kind == UseKind::data ||
        liveness.units.of_line[use.line_index] == 0)
      mark_name(liveness, use.entry);
  }
  if (!end_names_one) {
    const auto first_code = std::find_if(uses.line_code.begin(), uses.line_code.end(),
                                         [](LineCode code) { return code != LineCode::none; });
    if (first_code != uses.line_code.end())
      mark_unit(
          liveness,
          liveness.units.of_line[static_cast<std::size_t>(first_code - uses.line_code.begin())]);
  }
  for (const std::uint32_t unit : liveness.units.entered_from_outside)
    mark_unit(liveness, unit);
}

// Follows the live units to a fixed point: each name used in one, and the unit it falls into.
void follow_live_units(Liveness &liveness, const UsesTable &uses) {
  std::vector<std::vector<std::uint32_t>> names_used(liveness.units.count + 1);
  for (const Use &use : uses.uses)
    if (use.whole && use.line_index < uses.line_count)
      names_used[liveness.units.of_line[use.line_index]].push_back(use.entry);
  while (!liveness.to_follow.empty()) {
    const std::uint32_t unit = liveness.to_follow.back();
    liveness.to_follow.pop_back();
    for (const std::uint32_t entry : names_used[unit])
      mark_name(liveness, entry);
    mark_unit(liveness, liveness.units.falls_into[index_of(unit)]);
  }
}

} // namespace

DeadCode find_dead_code(const UsesTable &uses, const ProcedureTable &procedures) {
  const Units units = find_units(uses, procedures);
  Liveness liveness = start_liveness(uses, units);
  mark_roots(liveness, uses);
  follow_live_units(liveness, uses);
  std::vector<std::uint32_t> uses_of_name(uses.labels.size(), 0);
  for (const Use &use : uses.uses)
    ++uses_of_name[index_of(use.entry)];
  DeadCode dead;
  for (std::size_t k = 0; k < uses.labels.size(); ++k) {
    dead.unused.push_back(uses_of_name[index_of(uses.labels[k].name_entry)] == 0);
    dead.dead.push_back(units.of_label[k] != 0 && !liveness.live[units.of_label[k]]);
  }
  return dead;
}

} // namespace morvane
