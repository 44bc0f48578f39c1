#include "driver/file_names.h"

namespace morvane {} // namespace morvane
