#include "listing/counting.h"

namespace morvane {} // namespace morvane
