#pragma once

// What the page's module offers its script besides the tool's own main.

extern "C" {

// The label table of the last run, as `label_table_json` gives it, for the page's cross
// reference table: valid until the next call.
const char *morvane_label_table_json();
}
