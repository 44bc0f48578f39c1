#pragma once

// File names as this tool's users write them: the file system the tool was made for ignored the
// case of names; a host file system may not.

#include "text/text_ops.h"

namespace morvane {

// `path` resolved component by component: a component that exists as written is kept; otherwise
// the entry of its directory that matches it ignoring case (the first in byte order); otherwise
// it stays as written, so a file to be created gets the name as given. On a file system that
// ignores case itself every existing component is found as written, so the path stays as it is.
Text resolve_path(std::string_view path);

// True when two names are equal once both are upper-cased.
bool names_match_ignoring_case(std::string_view a, std::string_view b);

} // namespace morvane
