#pragma once

// Renumbering a listing whose line numbers do not rise steadily.

#include "text/numbers.h"

#include <vector>

namespace morvane {

// The numbers the lines numbered anew had before, the line numbered n at index n - 1, as the
// renumbering read them: set by `renumber_listing`, afresh each time, and emptied by
// `reset_listing`; read by the page's analysis for each line's number before the renumbering.
extern std::vector<Integer> numbers_before_renumbering;

// Rewrites the listing with the numbers 1, 2, 3, ... in the number fields of its numbered lines
// before the summary line, replacing it in one atomic step through a scratch file.
void renumber_listing();

} // namespace morvane
