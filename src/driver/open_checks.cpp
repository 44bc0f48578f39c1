#include "driver/open_checks.h"

namespace morvane {} // namespace morvane
