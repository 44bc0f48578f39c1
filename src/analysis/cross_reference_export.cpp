#include "analysis/cross_reference_export.h"

#include "analysis/json_writing.h"
#include "text/json_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

namespace {

// What the exports say of each line that holds a use or a label.
struct LineFacts {
  Integer number = 0;
  Integer original_number = 0;
  std::string_view part;
};

LineFacts facts_of_line(const UsesTable &uses, std::uint32_t line_index) {
  const std::size_t position = line_position(uses, line_index);
  if (position == uses.lines.size() || uses.lines[position].index != line_index)
    return {};
  const AnalysedLine &line = uses.lines[position];
  return {line.number, line.original_number, uses.parts[line.part].name};
}

// The uses of each name's first entry, in listing order: per entry, its uses' indexes.
struct UsesOfNames {
  std::vector<std::uint32_t> first; // per entry from 0, where its list starts in `uses`
  std::vector<std::uint32_t> uses;
};

UsesOfNames group_uses(const UsesTable &table) {
  UsesOfNames grouped;
  grouped.first.assign(table.labels.size() + 1, 0);
  for (const Use &use : table.uses)
    ++grouped.first[use.entry];
  for (std::size_t k = 0; k < table.labels.size(); ++k)
    grouped.first[k + 1] += grouped.first[k];
  std::vector<std::uint32_t> next(grouped.first.begin(), grouped.first.end() - 1);
  grouped.uses.resize(table.uses.size());
  for (std::size_t k = 0; k < table.uses.size(); ++k)
    grouped.uses[next[index_of(table.uses[k].entry)]++] = static_cast<std::uint32_t>(k);
  return grouped;
}

void append_label_json(Text &json, const ListingAnalysis &analysis, const UsesOfNames &grouped,
                       std::size_t k) {
  const UsesTable &table = analysis.uses;
  const AnalysedLabel &label = table.labels[k];
  const LineFacts facts = facts_of_line(table, label.line_index);
  json += '{';
  append_label_fields(json, label);
  append_number_field(json, "original_line", facts.original_number);
  append_bytes_field(json, "part", facts.part);
  append_flag_field(json, "in_report", label.in_report);
  append_flag_field(json, "unused", analysis.dead.unused[k]);
  append_flag_field(json, "dead", analysis.dead.dead[k]);
  append_json_key(json, "uses");
  json += '[';
  const std::size_t name = index_of(label.name_entry);
  for (std::uint32_t u = grouped.first[name]; u < grouped.first[name + 1]; ++u) {
    if (u != grouped.first[name])
      json += ", ";
    const Use &use = table.uses[grouped.uses[u]];
    json += '{';
    append_number_field(json, "line", facts_of_line(table, use.line_index).number, true);
    append_bytes_field(json, "kind", use_kind_name(use.kind));
    append_flag_field(json, "whole", use.whole);
    append_flag_field(json, "in_report", use.in_report);
    append_number_field(json, "column", use.column + 1);
    json += '}';
  }
  json += "]}";
}

std::string_view procedure_name(const ListingAnalysis &analysis, std::uint32_t procedure) {
  if (procedure == 0)
    return {};
  const Procedure &named = analysis.procedures.procedures[index_of(procedure)];
  return analysis.uses.labels[index_of(named.entry)].name;
}

// The names of `procedures`, each once, in the order of their first call.
void append_names(Text &json, const ListingAnalysis &analysis,
                  const std::vector<std::uint32_t> &procedures) {
  json += '[';
  std::vector<std::uint32_t> written;
  for (const std::uint32_t procedure : procedures) {
    if (std::find(written.begin(), written.end(), procedure) != written.end())
      continue;
    if (!written.empty())
      json += ", ";
    written.push_back(procedure);
    append_json_bytes(json, procedure_name(analysis, procedure));
  }
  json += ']';
}

void append_procedure_json(Text &json, const ListingAnalysis &analysis, std::uint32_t procedure) {
  const Procedure &named = analysis.procedures.procedures[index_of(procedure)];
  const UsesTable &table = analysis.uses;
  std::vector<std::uint32_t> callees;
  std::vector<std::uint32_t> callers;
  std::vector<const Call *> calls_in;
  for (const Call &call : analysis.procedures.calls) {
    if (call.caller == procedure && call.callee != 0)
      callees.push_back(call.callee);
    if (call.callee == procedure) {
      calls_in.push_back(&call);
      if (call.caller != 0)
        callers.push_back(call.caller);
    }
  }
  json += '{';
  append_bytes_field(json, "name", procedure_name(analysis, procedure), true);
  append_number_field(json, "line", table.labels[index_of(named.entry)].line_number);
  append_json_key(json, "end");
  append_json_number(
      json, named.end_entry == 0 ? 0 : table.labels[index_of(named.end_entry)].line_number);
  append_json_key(json, "calls");
  append_names(json, analysis, callees);
  append_json_key(json, "called_from");
  append_names(json, analysis, callers);
  append_json_key(json, "callers");
  json += '[';
  for (const Call *call : calls_in) {
    if (call != calls_in.front())
      json += ", ";
    json += '{';
    append_bytes_field(json, "name", procedure_name(analysis, call->caller), true);
    append_number_field(json, "line", facts_of_line(table, call->line_index).number);
    json += '}';
  }
  json += "]}";
}

// A CSV field: as it is, or in quotes with each quote doubled when it holds a comma, a quote or
// a line end.
void append_csv_field(Text &csv, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    csv += field;
    return;
  }
  csv += '"';
  for (const char byte : field) {
    if (byte == '"')
      csv += '"';
    csv += byte;
  }
  csv += '"';
}

void append_csv_number(Text &csv, std::int64_t value) {
  append_json_number(csv, value);
}

void append_csv_flag(Text &csv, bool value) {
  csv += value ? "true" : "false";
}

} // namespace

void append_label_fields(Text &json, const AnalysedLabel &label) {
  append_bytes_field(json, "name", label.name, true);
  append_bytes_field(json, "kind", kind_text(label.kind));
  append_number_field(json, "line", label.line_number);
}

Text cross_reference_json(const ListingAnalysis &analysis, std::string_view listing) {
  const UsesOfNames grouped = group_uses(analysis.uses);
  Text json = "{";
  append_bytes_field(json, "listing", listing, true);
  append_json_key(json, "labels");
  json += '[';
  for (std::size_t k = 0; k < analysis.uses.labels.size(); ++k) {
    json += k == 0 ? "\n" : ",\n";
    append_label_json(json, analysis, grouped, k);
  }
  json += analysis.uses.labels.empty() ? "]" : "\n]";
  append_json_key(json, "procedures");
  json += '[';
  for (std::uint32_t p = 1; p <= analysis.procedures.procedures.size(); ++p) {
    json += p == 1 ? "\n" : ",\n";
    append_procedure_json(json, analysis, p);
  }
  json += analysis.procedures.procedures.empty() ? "]}\n" : "\n]}\n";
  return json;
}

Text cross_reference_csv(const ListingAnalysis &analysis) {
  const UsesTable &table = analysis.uses;
  const UsesOfNames grouped = group_uses(table);
  Text csv = "name,kind,line,original_line,part,in_report,unused,dead,use_line,use_kind,whole\r\n";
  for (std::size_t k = 0; k < table.labels.size(); ++k) {
    const AnalysedLabel &label = table.labels[k];
    const LineFacts facts = facts_of_line(table, label.line_index);
    Text head;
    append_csv_field(head, label.name);
    head += ',';
    append_csv_field(head, kind_text(label.kind));
    head += ',';
    append_csv_number(head, label.line_number);
    head += ',';
    append_csv_number(head, facts.original_number);
    head += ',';
    append_csv_field(head, facts.part);
    head += ',';
    append_csv_flag(head, label.in_report);
    head += ',';
    append_csv_flag(head, analysis.dead.unused[k]);
    head += ',';
    append_csv_flag(head, analysis.dead.dead[k]);
    head += ',';
    const std::size_t name = index_of(label.name_entry);
    if (grouped.first[name] == grouped.first[name + 1])
      csv += head + ",,\r\n";
    for (std::uint32_t u = grouped.first[name]; u < grouped.first[name + 1]; ++u) {
      const Use &use = table.uses[grouped.uses[u]];
      csv += head;
      append_csv_number(csv, facts_of_line(table, use.line_index).number);
      csv += ',';
      csv += use_kind_name(use.kind);
      csv += ',';
      append_csv_flag(csv, use.whole);
      csv += "\r\n";
    }
  }
  return csv;
}

} // namespace morvane
