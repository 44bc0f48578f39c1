#pragma once

// A full disk at a known byte: the file size limit of a child process, on a host that has one
// (`missing_facility(Facility::file_size_limit)` says why a host has not).

#include <functional>

namespace morvane::testing {

// Runs `action` in a child process whose files may not grow past `limit` bytes, with the signal
// for passing it ignored so that a write past it fails; the child exits with what `action`
// returns. Gives that exit status, 100 + the signal that ended the child, or -1 when no child
// could be run.
int run_with_file_size_limit(long limit, const std::function<int()> &action);

} // namespace morvane::testing
