#pragma once

// Number conversions between texts, the 80-bit extended Real and the 16-bit Integer.

#include <cstdint>
#include <string_view>

namespace morvane {

using Integer = std::int16_t;
using Real = long double;

// The longest number at the front of `text` (decimal with exponent, or &H/&O/&Q/&B prefixed),
// 0 when there is none; never fails.
Real text_value(std::string_view text);

// The largest whole number not above `x`.
Real floor_value(Real x);

// `x` rounded to the nearest whole number, ties to even; failure 6 outside -32768 to 32767.
Integer round_to_integer(Real x);

// `count` plus one; failure 6, raised at `failure_position`, when that passes 32767.
Integer count_up(Integer count, int failure_position);

} // namespace morvane
