#pragma once

// What the POSIX host's file layer shows of itself to its own tests and to the POSIX start.

#include <csignal>
#include <string_view>

namespace morvane {

// The signals that interrupt a run: held back by `host_hold_interruptions`, handled by the start.
inline constexpr int interruption_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The failure number for the host error `error_number` (an errno value) met on `path`: a
// missing file is 53, a missing directory on the way to it 76.
int failure_number_of_error(int error_number, std::string_view path);

// Test seam: true makes every rename without replacing go by a new link and the old name's
// removal, as on a host whose C library has no rename that refuses to replace, so that way is
// tested on every host. False, the start, uses the C library's own where it has one.
void set_rename_by_link(bool by_link);

// Test seam: true makes every exchange of names refused, as on a file system without it (a
// FUSE folder), so that the replace by renames is tested on every file system. False, the
// start, exchanges where the file system can.
void set_exchange_refused(bool refused);

} // namespace morvane
