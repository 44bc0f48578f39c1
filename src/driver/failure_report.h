#pragma once

#include "text/failure.h"

namespace morvane {

// Writes "Error", the failure number, " at pgm-ctr:" and the position on a line of its own.
void failure_report(const RunTimeFailure &failure);

} // namespace morvane
