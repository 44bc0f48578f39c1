#include "text/file_replace.h"

namespace morvane {} // namespace morvane
