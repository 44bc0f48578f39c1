#pragma once

// The paged cross-reference report.

#include "text/numbers.h"
#include "text/text_ops.h"

namespace morvane {

inline constexpr int page_length = 60;
inline constexpr int refs_per_row = 16;
inline constexpr int report_file = 2;

// Path of the report file, as derived from the command line.
extern Text report_name;

// Writes the report file: one entry per label in table order, in pages of 60 counted lines.
// Leaves the report file open.
void write_report();

} // namespace morvane
