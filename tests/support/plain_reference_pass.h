#pragma once

// The reference pass written step by step with the text operations, one name at a time: the
// reference the fast pass is checked against.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <string_view>

namespace morvane::plain {

// The search text of a line, made by cutting and joining as the pass describes it.
Text search_text_of(std::string_view line);

// Reads the listing through its summary line and, for each numbered line and each entry in
// order, records the line for the entry when its name stands in the line's search text.
void collect_references();

// The first position holding 0 among 1 to refs_per_label gets the line; a full list drops it.
void add_reference(int entry, Integer line_number);

} // namespace morvane::plain
