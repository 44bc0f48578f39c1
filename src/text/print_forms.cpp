#include "text/print_forms.h"

namespace morvane {} // namespace morvane
