#include "report/report.h"

namespace morvane {} // namespace morvane
