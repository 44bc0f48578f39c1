#include "analysis/analysis_exports.h"

#include "analysis/cross_reference_export.h"
#include "analysis/json_writing.h"
#include "analysis/version_compare.h"
#include "listing/scanner.h"

#include <string>

namespace morvane {

namespace {

// The analysis last made for the page, kept until the next one.
ListingAnalysis analysis;

// The text last handed to the page, kept until the next call.
Text exported_text;

// The older version of a comparison, kept by `morvane_keep_as_older`.
VersionKeys older_version;

// The listing's name without its directories, as the exports name it.
std::string_view listing_file_name() {
  const std::string_view name = listing_name;
  return name.substr(name.find_last_of("/\\:") + 1);
}

} // namespace

Text analysed_labels_json(const UsesTable &table) {
  Text json = "{\"labels\": [";
  for (const AnalysedLabel &label : table.labels) {
    if (&label != &table.labels.front())
      json += ", ";
    json += '{';
    append_label_fields(json, label);
    append_number_field(json, "index", label.line_index);
    append_flag_field(json, "in_report", label.in_report);
    append_number_field(json, "name_entry", label.name_entry);
    json += '}';
  }
  json += "]}";
  return json;
}

Text line_origins_json(const UsesTable &table) {
  Text json = "{";
  append_json_key(json, "parts", true);
  json += '[';
  for (const IncludedPart &part : table.parts) {
    if (&part != &table.parts.front())
      json += ", ";
    json += '{';
    append_bytes_field(json, "name", part.name, true);
    append_number_field(json, "first_line", part.first_line);
    append_number_field(json, "parent", part.parent);
    json += '}';
  }
  json += ']';
  append_json_key(json, "lines");
  json += '[';
  for (const AnalysedLine &line : table.lines) {
    if (&line != &table.lines.front())
      json += ',';
    json += '[';
    append_json_number(json, line.index);
    json += ',';
    append_json_number(json, line.original_number);
    json += ',';
    append_json_number(json, line.part);
    json += ']';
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
  morvane::exported_text = morvane::analysed_labels_json(morvane::analysis.uses);
  return morvane::exported_text.c_str();
}

const char *morvane_line_origins_json() {
  morvane::exported_text = morvane::line_origins_json(morvane::analysis.uses);
  return morvane::exported_text.c_str();
}

const char *morvane_cross_reference_json() {
  morvane::exported_text =
      morvane::cross_reference_json(morvane::analysis, morvane::listing_file_name());
  return morvane::exported_text.c_str();
}

const char *morvane_cross_reference_csv() {
  morvane::exported_text = morvane::cross_reference_csv(morvane::analysis);
  return morvane::exported_text.c_str();
}

void morvane_keep_as_older() {
  morvane::older_version = morvane::version_keys(morvane::analysis, morvane::listing_file_name());
}

const char *morvane_comparison_json() {
  const morvane::VersionKeys newer =
      morvane::version_keys(morvane::analysis, morvane::listing_file_name());
  morvane::exported_text = morvane::comparison_json(
      morvane::older_version, newer, morvane::compare_versions(morvane::older_version, newer));
  return morvane::exported_text.c_str();
}
