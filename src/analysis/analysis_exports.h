#pragma once

// What the analysis offers the page's script: the analysis of the last run's listing, its uses as
// rows of bytes (uses.h) and its labels as JSON (see text/json_bytes.h for how bytes are
// written).

#include "analysis/listing_analysis.h"

#include <cstdint>

namespace morvane {

// The labels of `table` as {"labels": [{"name": N, "kind": K, "line": D, "index": I,
// "in_report": B, "name_entry": E}, ...]}: entry n the n-th, D the defining line's number as the
// report gives it, I its index among the lines of the file, K the kind without its trailing blank,
// E the entry that the uses of its name name.
Text analysed_labels_json(const UsesTable &table);

// The included parts of `table` and the numbers its lines had before the renumbering, as
// {"parts": [{"name": N, "first_line": F, "parent": P}, ...], "lines": [[I, O, P], ...]}: part 0
// the main listing, F the index of a part's first line, P the part it stands in; a row for each
// line that can hold a label or use, I its index among the lines of the file, O its number
// before the renumbering, P its part. A line between two rows is in the part of the row before.
Text line_origins_json(const UsesTable &table);

// The analysis `morvane_find_uses` made last.
const ListingAnalysis &exported_analysis();

} // namespace morvane

extern "C" {

// Analyses the last run's listing (its uses, procedures and dead code) and keeps what it finds
// until the next call; returns how many uses there are.
std::uint32_t morvane_find_uses();

// The uses `morvane_find_uses` found: as many rows of 16 bytes as it returned, laid out as
// `Use` (uses.h).
const morvane::Use *morvane_uses();

// The labels `morvane_find_uses` found, as `analysed_labels_json` writes them: valid until the
// next call of any of the texts below.
const char *morvane_analysed_labels_json();

// The parts and line numbers before the renumbering of the analysis `morvane_find_uses` made, as
// `line_origins_json` writes them: valid until the next call.
const char *morvane_line_origins_json();

// The whole cross reference of the analysis `morvane_find_uses` made, as JSON and as CSV
// (cross_reference_export.h): valid until the next call.
const char *morvane_cross_reference_json();
const char *morvane_cross_reference_csv();

// Keeps the analysis `morvane_find_uses` made last, with the texts of its listing's lines, as the
// older version of a comparison; a later run and analysis in the same module is the newer one.
void morvane_keep_as_older();

// The comparison of the version kept by `morvane_keep_as_older` with the analysis
// `morvane_find_uses` made last, as JSON (version_compare.h): valid until the next call.
const char *morvane_comparison_json();
}
