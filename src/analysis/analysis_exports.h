#pragma once

// What the analysis offers the page's script: the uses table of the last run (uses.h), its uses
// as rows of bytes and its labels as JSON (see text/json_bytes.h for how bytes are written).

#include "analysis/uses.h"

#include <cstdint>

namespace morvane {

// The labels of `table` as {"labels":[{"name":N,"kind":K,"line":D,"index":I,"in_report":B,
// "name_entry":E},...]}: entry n the n-th, D the defining line's number as the report gives it,
// I its index among the lines of the file, K the kind without its trailing blank, E the entry
// that the uses of its name name.
Text analysed_labels_json(const UsesTable &table);

} // namespace morvane

extern "C" {

// Finds the uses of the last run's labels in its listing and keeps them until the next call;
// returns how many there are.
std::uint32_t morvane_find_uses();

// The uses `morvane_find_uses` found: as many rows of 16 bytes as it returned, laid out as
// `Use` (uses.h).
const morvane::Use *morvane_uses();

// The labels `morvane_find_uses` found, as `analysed_labels_json` writes them: valid until the
// next call.
const char *morvane_analysed_labels_json();
}
