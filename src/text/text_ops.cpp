#include "text/text_ops.h"

namespace morvane {} // namespace morvane
