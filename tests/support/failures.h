#pragma once

// What an action raises, for tests of the places that raise run-time failures.

#include "text/failure.h"

namespace morvane::testing {

// The failure `action` raises, {0, 0} when it raises none.
template <typename Action> RunTimeFailure failure_from(Action action) {
  try {
    action();
  } catch (const RunTimeFailure &raised) {
    return raised;
  }
  return {0, 0};
}

// The failure number `action` raises, 0 when it raises none.
template <typename Action> int failure_raised_by(Action action) {
  return failure_from(action).failure_number;
}

} // namespace morvane::testing
