#pragma once

// Renumbering a listing whose line numbers do not rise steadily.

namespace morvane {

// Rewrites the listing with the numbers 1, 2, 3, ... in the number fields of its numbered lines
// before the summary line, replacing it in one atomic step through a scratch file.
void renumber_listing();

} // namespace morvane
