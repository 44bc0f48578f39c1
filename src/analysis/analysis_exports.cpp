#include "analysis/analysis_exports.h"

#include "analysis/json_writing.h"
#include "crossref/label_table_json.h"

#include <string>

namespace morvane {

namespace {

// The analysis last made for the page, kept until the next one.
ListingAnalysis analysis;

// The labels' JSON last handed to the page, kept until the next call.
Text exported_labels_json;

std::string_view without_trailing_blank(std::string_view kind) {
  return kind.empty() ? kind : kind.substr(0, kind.size() - 1);
}

} // namespace

Text analysed_labels_json(const UsesTable &table) {
  Text json = "{\"labels\":[";
  for (const AnalysedLabel &label : table.labels) {
    if (&label != &table.labels.front())
      json += ',';
    json += '{';
    append_json_key(json, "name", true);
    append_json_bytes(json, label.name);
    append_json_key(json, "kind");
    append_json_bytes(json, without_trailing_blank(label.kind));
    append_json_key(json, "line");
    append_json_number(json, label.line_number);
    append_json_key(json, "index");
    append_json_number(json, label.line_index);
    append_json_key(json, "in_report");
    append_json_flag(json, label.in_report);
    append_json_key(json, "name_entry");
    append_json_number(json, label.name_entry);
    json += '}';
  }
  json += "]}";
  return json;
}

const ListingAnalysis &exported_analysis() {
  return analysis;
}

} // namespace morvane

std::uint32_t morvane_find_uses() {
  morvane::analysis = morvane::analyse_listing();
  return static_cast<std::uint32_t>(morvane::analysis.uses.uses.size());
}

const morvane::Use *morvane_uses() {
  return morvane::analysis.uses.uses.data();
}

const char *morvane_analysed_labels_json() {
  morvane::exported_labels_json = morvane::analysed_labels_json(morvane::analysis.uses);
  return morvane::exported_labels_json.c_str();
}
