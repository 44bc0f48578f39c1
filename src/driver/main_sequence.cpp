#include "driver/main_sequence.h"

namespace morvane {} // namespace morvane
