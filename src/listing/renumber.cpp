#include "listing/renumber.h"

namespace morvane {} // namespace morvane
