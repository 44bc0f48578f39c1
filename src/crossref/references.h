#pragma once

// The reference pass.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <string_view>

namespace morvane {

// The text of a numbered line that is searched for label names: the source text from character
// 24 in capitals, its comment and first word removed. Begins and ends with a blank.
void build_search_text(std::string_view line, Text &search_text);

// Whether `name` can stand in a search text: a name holding a byte that upper-casing changes never
// stands in an upper-cased text.
bool can_be_found(std::string_view name);

// Reads the listing through its summary line and records, for every label, the numbers of the
// numbered lines whose search text holds its name.
void collect_references();

} // namespace morvane
