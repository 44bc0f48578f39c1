#pragma once

// What the POSIX host's file layer shows of itself to its own tests.

#include <string_view>

namespace morvane {

// The failure number for the host error `error_number` (an errno value) met on `path`: a
// missing file is 53, a missing directory on the way to it 76.
int failure_number_of_error(int error_number, std::string_view path);

} // namespace morvane
