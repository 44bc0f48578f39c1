#pragma once

// What the page's module offers its script besides the tool's own main: the run's label table
// and the listing's lines as the tool reads them, as JSON (see label_table_json.h for how bytes
// are written), for the page's cross reference table and its view of the listing.

#include "text/text_ops.h"

#include <string_view>

namespace morvane {

// Every line of the listing at `path` as the passes read it, as {"lines":[[N,T],...]}: N the
// line's number (0 for a line without one), T its bytes. Stops at a line the passes would fail
// on, or where the file cannot be read.
Text listing_lines_json(std::string_view path);

} // namespace morvane

extern "C" {

// The label table of the last run, after its reference pass: valid until the next call.
const char *morvane_label_table_json();

// The lines of the last run's listing (renumbered, when it was): valid until the next call.
const char *morvane_listing_lines_json();
}
