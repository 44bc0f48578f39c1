#include "page/page_exports.h"

#include "crossref/label_table_json.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <string>

namespace morvane {

namespace {

// The text last handed to the page, kept until the next call.
Text exported_text;

} // namespace

Text listing_lines_json(std::string_view path) {
  Text json = "{\"lines\":[";
  try {
    open_input(path, listing_file);
    for (bool first = true; !at_end(listing_file); first = false) {
      const std::string_view line = read_line(listing_file);
      const LineNumber number = read_line_number(line);
      json += first ? "[" : ",[";
      json += std::to_string(number.is_numbered ? number.value : 0) + ",";
      append_json_bytes(json, line);
      json += "]";
    }
  } catch (const RunTimeFailure &) {
    // The page's entry point: the lines read so far are the ones the passes read before the
    // same failure, which the run has reported.
  }
  close_all_quietly();
  json += "]}";
  return json;
}

} // namespace morvane

const char *morvane_label_table_json() {
  morvane::exported_text = morvane::label_table_json(morvane::scanner.label_count);
  return morvane::exported_text.c_str();
}

const char *morvane_listing_lines_json() {
  morvane::exported_text = morvane::listing_lines_json(morvane::listing_name);
  return morvane::exported_text.c_str();
}
