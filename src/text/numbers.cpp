#include "text/numbers.h"

namespace morvane {} // namespace morvane
