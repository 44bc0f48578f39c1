#include "crossref/matcher.h"

namespace morvane {} // namespace morvane
