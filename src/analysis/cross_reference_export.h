#pragma once

// The whole cross reference of a listing as the page offers it for download: as JSON (its schema
// in the README) and as CSV.

#include "analysis/listing_analysis.h"
#include "text/text_ops.h"

#include <string_view>

namespace morvane {

// Appends a label's "name", "kind" and "line" fields, the first fields of its object.
void append_label_fields(Text &json, const AnalysedLabel &label);

// The cross reference as JSON: the listing's name, each label with its uses, and the procedures
// with their calls. Every byte of a name or text outside printable ASCII is written as \u00XX.
Text cross_reference_json(const ListingAnalysis &analysis, std::string_view listing);

// The cross reference as CSV (RFC 4180, lines ended by CR LF): a header row, then a row per use
// of each label, or one row with the use's columns empty for a label without uses. Names are
// written as the listing's bytes.
Text cross_reference_csv(const ListingAnalysis &analysis);

} // namespace morvane
