#pragma once

// Number conversions between texts, the 80-bit extended Real and the 16-bit Integer.

#include <cfloat>
#include <cstdint>
#include <string_view>

namespace morvane {

using Integer = std::int16_t;

// Every Real is a value of the 80-bit extended format: a 64-bit significand, binary exponents up
// to 2^16383 and subnormals down to 2^-16445. long double is that format on x86-64; on 64-bit ARM
// Linux it is IEEE quad, which holds every extended value exactly. A host whose long double is
// narrower (a plain double, as on Apple's ARM) cannot hold the numbers, so it does not build.
using Real = long double;
static_assert(LDBL_MANT_DIG >= 64 && LDBL_MAX_EXP >= 16384 && LDBL_MIN_EXP <= -16381 &&
                  LDBL_MIN_EXP - LDBL_MANT_DIG <= -16445,
              "long double cannot hold every 80-bit extended value on this host");

// How the decimal digits of a number are rounded into a Real. Both give the same value.
enum class Rounding : std::uint8_t {
  extended_hardware,  // long double's own conversion, where long double is the 80-bit format
  integer_arithmetic, // exact integer arithmetic, on every host
};

// 0 where the build knows the C library's strtold to round some values wrongly.
#ifndef MORVANE_STRTOLD_EXACT
#define MORVANE_STRTOLD_EXACT 1
#endif

// True where long double is the 80-bit extended format itself and strtold rounds into it exactly.
inline constexpr bool extended_hardware_built =
    MORVANE_STRTOLD_EXACT && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381;

// The rounding `text_value` uses on this host.
inline constexpr Rounding host_rounding =
    extended_hardware_built ? Rounding::extended_hardware : Rounding::integer_arithmetic;

// The longest number at the front of `text` (decimal with exponent, or &H/&O/&Q/&B prefixed),
// 0 when there is none; never fails.
Real text_value(std::string_view text);

// `text_value` with the given rounding; where `extended_hardware_built` is false, both roundings
// are the integer one.
Real text_value(std::string_view text, Rounding rounding);

// The largest whole number not above `x`.
Real floor_value(Real x);

// `x` rounded to the nearest whole number, ties to even; failure 6 outside -32768 to 32767.
Integer round_to_integer(Real x);

// `count` plus one; failure 6, raised at `failure_position`, when that passes 32767.
Integer count_up(Integer count, int failure_position);

} // namespace morvane
