#pragma once

// The included parts of a renumbered listing, and each line's number before the renumbering. A
// part begins where the numbers start again: at a line whose number (before the renumbering) is
// not above the one before it. When the line just before is an INCLUDE line, the new part stands
// inside the current one and takes the name of the file that line names; otherwise it is a part
// of its own, unnamed. A line whose number follows the last one of a part that the current part
// stands in goes back to that part (the rest of a file that included another), unless it follows
// the current part's last number too.

#include "analysis/searched_lines.h"
#include "analysis/uses.h"

#include <vector>

namespace morvane {

// Fills the original numbers and parts of `table.lines`, which are `lines` one for one, and
// `table.parts`; `before` holds the numbers of the lines the run renumbered, as the renumbering
// keeps them, and `renumbered` whether it did.
void find_included_parts(const SearchedLines &lines, bool renumbered,
                         const std::vector<Integer> &before, UsesTable &table);

} // namespace morvane
