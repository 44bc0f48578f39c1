#include "console/host_console.h"

namespace morvane {

// The standard output is written in binary mode, so the CR is written here.
const std::string_view console_row_end = "\r\n";

} // namespace morvane
