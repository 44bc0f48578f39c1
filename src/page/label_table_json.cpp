#include "page/label_table_json.h"

#include "crossref/label_table.h"
#include "text/json_bytes.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace morvane {

namespace {

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

void append_entry(Text &json, int entry) {
  const std::size_t index = entry_index(entry);
  json += "{\"name\":";
  append_json_bytes(json, label_table.label_name[index]);
  json += ",\"kind\":";
  append_json_bytes(json, without_trailing_blanks(label_table.label_kind[index]));
  json += ",\"line\":" + std::to_string(label_table.definition_line[index]) + ",\"refs\":[";
  bool first = true;
  for (int j = 1; j <= label_table.refs_per_label; ++j) {
    const Integer reference = reference_line(entry, j);
    if (reference == 0)
      continue;
    if (!first)
      json += ',';
    json += std::to_string(reference);
    first = false;
  }
  json += "]}";
}

} // namespace

Text label_table_json(int entry_count) {
  const int entries = std::min(entry_count, label_table.capacity);
  Text json = "{\"labels\":[";
  for (int entry = 1; entry <= entries; ++entry) {
    if (entry > 1)
      json += ',';
    append_entry(json, entry);
  }
  json += "]}";
  return json;
}

} // namespace morvane
