#include "support/host_faults.h"

namespace morvane::testing {

// A POSIX host has every facility the tests use.
std::string missing_facility(Facility) {
  return {};
}

} // namespace morvane::testing
