#pragma once

// What the page's module offers its script besides the tool's own main: the run's results as the
// page's data (page_data.h), and the label table as JSON (label_table_json.h) for the page's
// download of it. Each is made from the last run and valid until the next call of either.

extern "C" {

// The page's data of the last run: its listing's lines (renumbered, when it was) and its label
// table after the reference pass. `morvane_page_data_size` gives its length in bytes.
const char *morvane_page_data();
unsigned long morvane_page_data_size();

// The label table of the last run, after its reference pass, as a text ending in a zero byte.
const char *morvane_label_table_json();
}
