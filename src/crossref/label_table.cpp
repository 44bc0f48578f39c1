#include "crossref/label_table.h"

namespace morvane {} // namespace morvane
