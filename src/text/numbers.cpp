#include "text/numbers.h"

#include "text/failure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace morvane {

namespace {

// Where the number conversions raise their failures.
enum Position : int {
  rounded_out_of_range = 201,
};

// A reading position in a text; the character past the end reads as 0, which is no digit,
// sign, point or letter, so the end ends every run.
struct Scan {
  std::string_view text;
  std::size_t at = 0;
};

char current(const Scan &scan) {
  return scan.at < scan.text.size() ? scan.text[scan.at] : '\0';
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The value of `c` as a digit of `base`, or -1 when it is none.
int digit_in_base(char c, int base) {
  int value = -1;
  if (is_decimal_digit(c)) {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

// The radix letter behind "&"; any other character leaves base 8 and stays a digit candidate.
int prefixed_base(Scan &scan) {
  switch (current(scan)) {
  case 'H':
  case 'h':
    ++scan.at;
    return 16;
  case 'B':
  case 'b':
    ++scan.at;
    return 2;
  case 'O':
  case 'o':
  case 'Q':
  case 'q':
    ++scan.at;
    return 8;
  default:
    return 8;
  }
}

// A whole number behind "&", read as an unsigned 16-bit value taken as signed; no digit, or a
// value above 65535, is worth 0.
Real prefixed_value(Scan &scan) {
  constexpr long largest = 65535;
  const int base = prefixed_base(scan);
  long value = 0;
  bool any_digit = false;
  for (int digit = digit_in_base(current(scan), base); digit >= 0;
       digit = digit_in_base(current(scan), base)) {
    any_digit = true;
    value = value * base + digit;
    if (value > largest) {
      value = largest + 1; // stays too large however many digits follow
    }
    ++scan.at;
  }
  if (!any_digit || value > largest) {
    return 0;
  }
  return static_cast<Real>(value > 32767 ? value - 65536 : value);
}

// The digits of a mantissa, with at most one "." among them: `begin` and `end` bound it in the
// text, `whole_digits` counts the digits in front of the point (all of them without a point).
struct Mantissa {
  std::size_t begin = 0;
  std::size_t end = 0;
  long long whole_digits = 0;
  long long digit_count = 0;
};

Mantissa read_mantissa(Scan &scan) {
  Mantissa mantissa{scan.at, scan.at, 0, 0};
  bool seen_point = false;
  for (char c = current(scan); is_decimal_digit(c) || (c == '.' && !seen_point);
       c = current(scan)) {
    if (c == '.') {
      seen_point = true;
    } else {
      ++mantissa.digit_count;
      if (!seen_point) {
        ++mantissa.whole_digits;
      }
    }
    ++scan.at;
  }
  mantissa.end = scan.at;
  return mantissa;
}

// An exponent beyond this many decimal places gives infinity or zero whatever the digits are;
// holding a long run of exponent digits here keeps the sums below from overflowing.
constexpr long long exponent_limit = 1'000'000'000'000'000;

// The exponent behind an "E", "e", "D" or "d" that ended the mantissa; a letter with no digits
// behind it gives 0, as does no letter.
long long read_exponent(Scan &scan) {
  if (!is_exponent_letter(current(scan))) {
    return 0;
  }
  ++scan.at;
  bool negative = false;
  if (current(scan) == '+' || current(scan) == '-') {
    negative = current(scan) == '-';
    ++scan.at;
  }
  long long exponent = 0;
  for (; is_decimal_digit(current(scan)); ++scan.at) {
    exponent = std::min(exponent * 10 + (current(scan) - '0'), exponent_limit);
  }
  return negative ? -exponent : exponent;
}

// The significant digits of a mantissa: its text from the first to the last digit that is not
// 0, with the point possibly among them, and the decimal place of each end (0 for units).
struct Significand {
  std::size_t first = 0;
  std::size_t last = 0;
  long long count = 0;
  long long first_place = 0;
  long long last_place = 0;
};

// False when every digit of the mantissa is 0.
bool find_significand(std::string_view text, const Mantissa &mantissa, Significand &digits) {
  long long place = mantissa.whole_digits;
  bool found = false;
  for (std::size_t at = mantissa.begin; at < mantissa.end; ++at) {
    const char c = text[at];
    if (c == '.') {
      continue;
    }
    --place;
    if (c == '0') {
      continue;
    }
    if (!found) {
      digits.first = at;
      digits.first_place = place;
      found = true;
    }
    digits.last = at;
    digits.last_place = place;
  }
  digits.count = digits.first_place - digits.last_place + 1;
  return found;
}

// The digits, "e" and the exponent of their last digit, in `out`, which holds enough room.
void write_decimal(std::string_view text, const Significand &digits, long long exponent, char *out,
                   std::size_t room) {
  char *const out_end = out + room;
  for (std::size_t at = digits.first; at <= digits.last; ++at) {
    if (text[at] != '.') {
      *out++ = text[at];
    }
  }
  *out++ = 'e';
  out = std::to_chars(out, out_end - 1, digits.last_place + exponent).ptr;
  *out = '\0';
}

// Powers of ten up to 10^27 are exact Reals (5^27 < 2^64).
constexpr int largest_exact_power = 27;

constexpr std::array<Real, largest_exact_power + 1> exact_powers_of_ten = [] {
  std::array<Real, largest_exact_power + 1> powers{};
  Real power = 1;
  for (Real &entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// At most 19 significant digits make a whole number below 2^64, an exact Real; scaled by an
// exact power of ten, one multiplication or division rounds the value once, correctly. False
// when the number is outside that range.
bool exact_decimal_value(std::string_view text, const Significand &digits, long long exponent,
                         Real &value) {
  constexpr long long most_exact_digits = 19;
  const long long scale = digits.last_place + exponent;
  if (digits.count > most_exact_digits || scale > largest_exact_power ||
      scale < -largest_exact_power) {
    return false;
  }
  std::uint64_t whole = 0;
  for (std::size_t at = digits.first; at <= digits.last; ++at) {
    if (text[at] != '.') {
      whole = whole * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
  }
  const Real power = exact_powers_of_ten[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
  value = scale < 0 ? static_cast<Real>(whole) / power : static_cast<Real>(whole) * power;
  return true;
}

// The decimal number given by `digits` times 10 to the power `exponent`, rounded once to the
// nearest Real; the library's conversion is exact, and the text given to it holds no point, so
// no locale has a say.
Real decimal_value(std::string_view text, const Significand &digits, long long exponent) {
  if (Real value = 0; exact_decimal_value(text, digits, exponent, value)) {
    return value;
  }
  constexpr long long largest_place = 5000;   // 10^5000 is beyond every finite Real
  constexpr long long smallest_place = -5000; // 10^-5000 is below half the least Real
  const long long lead_place = digits.first_place + exponent;
  if (lead_place > largest_place) {
    return std::numeric_limits<Real>::infinity();
  }
  if (lead_place < smallest_place) {
    return 0;
  }
  constexpr std::size_t exponent_room = 24; // "e", a sign, up to 19 digits, the ending 0
  const std::size_t room = static_cast<std::size_t>(digits.count) + exponent_room;
  std::array<char, 64> short_form;
  if (room <= short_form.size()) {
    write_decimal(text, digits, exponent, short_form.data(), short_form.size());
    return std::strtold(short_form.data(), nullptr);
  }
  std::string long_form(room, '\0');
  write_decimal(text, digits, exponent, long_form.data(), long_form.size());
  return std::strtold(long_form.c_str(), nullptr);
}

bool is_leading_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

Real text_value(std::string_view text) {
  Scan scan{text, 0};
  while (is_leading_space(current(scan))) {
    ++scan.at;
  }
  if (current(scan) == '&') {
    ++scan.at;
    return prefixed_value(scan);
  }
  bool negative = false;
  if (current(scan) == '+' || current(scan) == '-') {
    negative = current(scan) == '-';
    ++scan.at;
  }
  const Mantissa mantissa = read_mantissa(scan);
  if (mantissa.digit_count == 0) {
    return 0;
  }
  const long long exponent = read_exponent(scan);
  Significand digits;
  const Real magnitude =
      find_significand(text, mantissa, digits) ? decimal_value(text, digits, exponent) : 0;
  return negative ? -magnitude : magnitude;
}

Real floor_value(Real x) {
  return std::floor(x);
}

Integer round_to_integer(Real x) {
  // Most values are whole already; they need no rounding.
  if (x >= -32768 && x <= 32767) {
    const auto whole = static_cast<Integer>(x);
    if (whole == x) {
      return whole;
    }
  }
  // The default rounding mode, to nearest with ties to even, is never changed by this program.
  const Real rounded = std::nearbyint(x);
  if (!(rounded >= -32768 && rounded <= 32767)) {
    raise_failure(failure::overflow, rounded_out_of_range);
  }
  return static_cast<Integer>(rounded);
}

Integer count_up(Integer count, int failure_position) {
  if (count == std::numeric_limits<Integer>::max()) {
    raise_failure(failure::overflow, failure_position);
  }
  return static_cast<Integer>(count + 1);
}

} // namespace morvane
