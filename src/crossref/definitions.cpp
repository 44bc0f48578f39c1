#include "crossref/definitions.h"

namespace morvane {} // namespace morvane
