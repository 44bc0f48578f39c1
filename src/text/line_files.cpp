#include "text/line_files.h"

namespace morvane {} // namespace morvane
