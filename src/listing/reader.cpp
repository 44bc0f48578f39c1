#include "listing/reader.h"

namespace morvane {} // namespace morvane
