#include "page/page_exports.h"

#include "listing/scanner.h"
#include "page/label_table_json.h"
#include "page/page_data.h"

namespace morvane {

namespace {

// The bytes last handed to the page, kept until the next call.
Text exported_bytes;

} // namespace

} // namespace morvane

const char *morvane_page_data() {
  morvane::exported_bytes = morvane::page_data();
  return morvane::exported_bytes.data();
}

unsigned long morvane_page_data_size() {
  return morvane::exported_bytes.size();
}

const char *morvane_label_table_json() {
  morvane::exported_bytes = morvane::label_table_json(morvane::scanner.label_count);
  return morvane::exported_bytes.c_str();
}
