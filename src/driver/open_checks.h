#pragma once

namespace morvane {

// Opens the listing for reading and the report for writing once on trial; on a failure writes
// "Unable to open " with the file's name and sets `open_failed`. Leaves no report file behind.
void check_files();

} // namespace morvane
