#include "page/page_exports.h"

#include "crossref/label_table_json.h"
#include "listing/reader.h"

#include <emscripten/emscripten.h>

namespace {

// The text handed to the page, kept until the next call.
morvane::Text exported_table;

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char *morvane_label_table_json() {
  exported_table = morvane::label_table_json(morvane::scanner.label_count);
  return exported_table.c_str();
}
