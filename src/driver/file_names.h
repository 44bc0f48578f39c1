#pragma once

// The command tail and the two file names derived from it.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <span>

namespace morvane {

// The listing's and the report's names live with the passes that read and write them
// (`listing_name` in listing/scanner.h, `report_name` in report/report.h).
struct DriverValues {
  Text command_tail;       // set by the entry point, read by `derive_file_names`
  Integer open_failed = 0; // set by the open checks, read by the driver to end the run
};

// The driver's values, reset with the rest before a run (driver/run_state.h).
extern DriverValues driver_values;

// The command tail as typed: the arguments joined by single blanks.
Text command_tail_from(std::span<const char *const> arguments);

// Sets `listing_name` and `report_name` from `command_tail`: upper-cased, cut before the first
// "." of its last path component (after the host's last separator, or a drive's ":"), followed
// by ".LST" and ".REF".
void derive_file_names();

} // namespace morvane
