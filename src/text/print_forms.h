#pragma once

// The forms in which numbers are printed, on the console and in files.

#include "text/numbers.h"
#include "text/text_ops.h"

namespace morvane {

// Sign place (blank or "-"), the digits, one blank: 12 gives " 12 ".
Text print_form(Integer value);

// The digits right-aligned in as many places as `pattern` has characters ("#####"), or "%" and
// all the digits when they do not fit.
Text patterned_form(std::string_view pattern, Integer value);

} // namespace morvane
