#include "console/host_console.h"

namespace morvane {

const std::string_view console_row_end = "\n";

} // namespace morvane
