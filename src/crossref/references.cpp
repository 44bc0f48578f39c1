#include "crossref/references.h"

namespace morvane {} // namespace morvane
