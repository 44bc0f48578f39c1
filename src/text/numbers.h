#pragma once

// Number conversions between texts, the 80-bit extended Real and the 16-bit Integer.

#include <cstdint>
#include <string_view>

namespace morvane {

using Integer = std::int16_t;

// A value of the 80-bit extended format, held field by field as the format lays it out, so that
// every host holds the same value: the sign, the biased exponent and the 64-bit significand with
// its integer bit. A normal value is significand * 2^(biased_exponent - 16446); biased exponent 0
// holds zero and the subnormals, significand * 2^-16445; 32767 with the integer bit alone is
// infinity.
struct Real {
  bool negative = false;
  std::uint16_t biased_exponent = 0;
  std::uint64_t significand = 0;
};

// The biased exponent of infinity, and of nothing else the tool makes.
inline constexpr std::uint16_t infinite_exponent = 0x7fff;

// The longest number at the front of `text` (decimal with exponent, or &H/&O/&Q/&B prefixed),
// rounded once to the nearest Real, ties to even; 0 when there is none; never fails.
Real text_value(std::string_view text);

// True when `x` is above 0; a negative zero is not. Inline: every numbered line asks.
inline bool above_zero(Real x) {
  return !x.negative && x.significand != 0;
}

// The largest whole number not above `x`.
Real floor_value(Real x);

// `x` rounded to the nearest whole number, ties to even; failure 6 outside -32768 to 32767.
Integer round_to_integer(Real x);

// `count` plus one; failure 6, raised at `failure_position`, when that passes 32767.
Integer count_up(Integer count, int failure_position);

} // namespace morvane
