#pragma once

// File names as this tool's users write them: the host file system is case-sensitive, the one
// the tool was made for was not.

#include "text/text_ops.h"

namespace morvane {

// Makes relative paths of this run resolve against the directory `directory_fd` (AT_FDCWD for
// the process's current directory). The caller keeps the descriptor open for the run.
void set_working_directory(int directory_fd);

// The directory descriptor relative paths resolve against.
int working_directory();

// `path` resolved component by component: a component that exists as written is kept; otherwise
// the entry of its directory that matches it ignoring case (the first in byte order); otherwise
// it stays as written, so a file to be created gets the name as given.
Text resolve_path(std::string_view path);

// True when two names are equal once both are upper-cased.
bool names_match_ignoring_case(std::string_view a, std::string_view b);

// The failure number for the host error `error_number` (an errno value) met on the resolved path
// `resolved_path`: a missing file is 53, a missing directory on the way to it 76.
int path_failure_number(int error_number, std::string_view resolved_path);

} // namespace morvane
