#include "driver/banner.h"

namespace morvane {} // namespace morvane
