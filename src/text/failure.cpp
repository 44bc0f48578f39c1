/*
 * Throws the failure as a `RunTimeFailure` value, caught by its type.
 */
#include "text/failure.h"

namespace morvane {

void raise_failure(int failure_number, int failure_position) {
  throw RunTimeFailure{failure_number, failure_position};
}

} // namespace morvane
