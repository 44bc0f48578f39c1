#include "text/console.h"

namespace morvane {} // namespace morvane
