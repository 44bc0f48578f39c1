#include "listing/mnemonics.h"

namespace morvane {} // namespace morvane
