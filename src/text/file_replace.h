#pragma once

// Replacing a file by a new version without ever losing either.

#include "text/text_ops.h"

namespace morvane {

// Creates the first free one of TEMP.TXT, TEMP1.TXT, TEMP2.TXT, ... in `directory` ("" for the
// working directory) exclusively and opens it for output as `file_number`. Entries that exist
// under one of these names (a file, a directory, a link, a case variant) are left untouched.
// Returns the scratch file's path as resolved.
Text open_scratch_output(std::string_view directory, int file_number);

// Puts the complete text of the closed scratch file `scratch_path` in place of `target_path`, so
// that at every instant `target_path` holds either its old text or the whole new one, and keeps
// the target's permission bits. Failure 75, touching nothing, when the target is read-only.
// When the two lie on different file systems the text goes through a second scratch file beside
// the target. On success no scratch file remains.
void replace_file(std::string_view scratch_path, std::string_view target_path);

} // namespace morvane
