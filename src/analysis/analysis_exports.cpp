#include "analysis/analysis_exports.h"

#include "text/json_bytes.h"

#include <string>

namespace morvane {

namespace {

// The table last found for the page, kept until the next search.
UsesTable exported_uses;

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
    json += "{\"name\":";
    append_json_bytes(json, label.name);
    json += ",\"kind\":";
    append_json_bytes(json, without_trailing_blank(label.kind));
    json += ",\"line\":" + std::to_string(label.line_number) +
            ",\"index\":" + std::to_string(label.line_index) +
            ",\"in_report\":" + (label.in_report ? "true" : "false") +
            ",\"name_entry\":" + std::to_string(label.name_entry) + "}";
  }
  json += "]}";
  return json;
}

} // namespace morvane

std::uint32_t morvane_find_uses() {
  morvane::exported_uses = morvane::find_uses();
  return static_cast<std::uint32_t>(morvane::exported_uses.uses.size());
}

const morvane::Use *morvane_uses() {
  return morvane::exported_uses.uses.data();
}

const char *morvane_analysed_labels_json() {
  morvane::exported_labels_json = morvane::analysed_labels_json(morvane::exported_uses);
  return morvane::exported_labels_json.c_str();
}
