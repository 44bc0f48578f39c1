#include "driver/failure_report.h"

namespace morvane {} // namespace morvane
