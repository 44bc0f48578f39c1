#pragma once

// The paged cross-reference report.

#include "text/numbers.h"
#include "text/text_ops.h"

namespace morvane {

inline constexpr int page_length = 60; // counted lines on a page; a form feed starts the next
inline constexpr int refs_per_row = 16;

// Path of the report file: set by the driver from the command line, opened by the open checks
// on trial and by the report pass.
extern Text report_name;

// Writes the report file: one entry per label in table order, in pages of 60 counted lines.
// Leaves the report file open.
void write_report();

// The report's reset for a new run: no report name.
void reset_report();

} // namespace morvane
