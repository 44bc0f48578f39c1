#include "text/paths.h"

namespace morvane {} // namespace morvane
