#include "text/numbers.h"

#include "text/failure.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace morvane {

namespace {

// Where the number conversions raise their failures.
enum Position : int {
  rounded_out_of_range = 201,
};

// ---- The 80-bit extended format

// A 64-bit significand, the least subnormal 2^-16445, and the greatest finite value just below
// 2^16384. A normal value's biased exponent is the exponent of its significand's last bit plus
// `unit_exponent_bias`.
constexpr int significand_bits = 64;
constexpr long long least_unit_exponent = -16445;
constexpr long long unit_exponent_bias = 16446;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << (significand_bits - 1);

Real infinity(bool negative) {
  return {negative, infinite_exponent, integer_bit};
}

// `significand` * 2^`unit_exponent` in the format's fields, infinity when it is 2^16384 or more.
// The value is exact: it has no bit below 2^-16445.
Real exact_real(bool negative, std::uint64_t significand, long long unit_exponent) {
  if (significand == 0)
    return {negative, 0, 0};
  const int lead_zeros = std::countl_zero(significand);
  const long long biased = unit_exponent - lead_zeros + unit_exponent_bias;
  if (biased >= infinite_exponent)
    return infinity(negative);
  if (biased >= 1)
    return {negative, static_cast<std::uint16_t>(biased), significand << lead_zeros};
  return {negative, 0, significand << (unit_exponent - least_unit_exponent)};
}

// The whole number `magnitude`, which every Real holds exactly.
Real whole_real(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0)
    return {negative, 0, 0};
  const int lead_zeros = std::countl_zero(magnitude);
  return {negative, static_cast<std::uint16_t>(unit_exponent_bias - lead_zeros),
          magnitude << lead_zeros};
}

// The exponent of the last bit of `x`'s significand.
long long unit_exponent_of(Real x) {
  return std::max<long long>(x.biased_exponent, 1) - unit_exponent_bias;
}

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
  if (is_decimal_digit(c))
    value = c - '0';
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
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
    if (value > largest)
      value = largest + 1; // stays too large however many digits follow
    ++scan.at;
  }
  if (!any_digit || value > largest)
    return {};
  const long signed_value = value > 32767 ? value - 65536 : value;
  return whole_real(signed_value < 0, static_cast<std::uint64_t>(std::abs(signed_value)));
}

// At most 19 decimal digits make a whole number below 2^64, which every Real holds exactly.
constexpr long long most_whole_digits = 19;

// The digits of a mantissa, with at most one "." among them: `begin` and `end` bound it in the
// text, `whole_digits` counts the digits in front of the point (all of them without a point), and
// `value` is the digits as a whole number while there are at most `most_whole_digits`.
struct Mantissa {
  std::size_t begin = 0;
  std::size_t end = 0;
  long long whole_digits = 0;
  long long digit_count = 0;
  std::uint64_t value = 0;
};

// Counts and value are kept in locals while the digits are read, so that they stay in registers.
Mantissa read_mantissa(Scan &scan) {
  const std::size_t begin = scan.at;
  long long digit_count = 0;
  long long point_digits = -1; // digits read when the point came; -1 while there is none
  std::uint64_t value = 0;
  for (char c = current(scan); is_decimal_digit(c) || (c == '.' && point_digits < 0);
       c = current(scan)) {
    if (c == '.') {
      point_digits = digit_count;
    } else {
      ++digit_count;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    ++scan.at;
  }
  return {begin, scan.at, point_digits < 0 ? digit_count : point_digits, digit_count, value};
}

// A run of digits with none behind a point, short enough to be a whole number below 2^64, as
// every number field of a listing is.
bool is_plain_whole_number(const Mantissa &mantissa) {
  return mantissa.digit_count == mantissa.whole_digits && mantissa.digit_count <= most_whole_digits;
}

// An exponent beyond this many decimal places gives infinity or zero whatever the digits are;
// holding a long run of exponent digits here keeps the sums below from overflowing.
constexpr long long exponent_limit = 1'000'000'000'000'000;

// The exponent behind an "E", "e", "D" or "d" that ended the mantissa; a letter with no digits
// behind it gives 0, as does no letter.
long long read_exponent(Scan &scan) {
  if (!is_exponent_letter(current(scan)))
    return 0;
  ++scan.at;
  bool negative = false;
  if (current(scan) == '+' || current(scan) == '-') {
    negative = current(scan) == '-';
    ++scan.at;
  }
  long long exponent = 0;
  for (; is_decimal_digit(current(scan)); ++scan.at)
    exponent = std::min(exponent * 10 + (current(scan) - '0'), exponent_limit);
  return negative ? -exponent : exponent;
}

// The significant digits of a mantissa: its text from the first to the last digit that is not
// 0, with the point possibly among them, and the decimal place of each end (0 for units);
// `whole` is their value when there are at most `most_whole_digits` of them.
struct Significand {
  std::size_t first = 0;
  std::size_t last = 0;
  long long count = 0;
  long long first_place = 0;
  long long last_place = 0;
  std::uint64_t whole = 0;
};

// False when every digit of the mantissa is 0.
bool find_significand(std::string_view text, const Mantissa &mantissa, Significand &digits) {
  long long place = mantissa.whole_digits;
  bool found = false;
  std::uint64_t running = 0; // the digits from the first significant one on, while they fit
  long long taken = 0;
  for (std::size_t at = mantissa.begin; at < mantissa.end; ++at) {
    const char c = text[at];
    if (c == '.')
      continue;
    --place;
    if (c == '0' && !found)
      continue;
    if (!found) {
      digits.first = at;
      digits.first_place = place;
      found = true;
    }
    if (taken < most_whole_digits) {
      running = running * 10 + static_cast<std::uint64_t>(c - '0');
      ++taken;
    }
    if (c != '0') {
      digits.last = at;
      digits.last_place = place;
      digits.whole = running;
    }
  }
  digits.count = digits.first_place - digits.last_place + 1;
  return found;
}

// ---- Rounding by integer arithmetic

// A whole number of any size: 32-bit words, least significant first, no leading zero word.
using BigNumber = std::vector<std::uint32_t>;

void multiply_add(BigNumber &number, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t &word : number) {
    const std::uint64_t product = std::uint64_t{word} * factor + carry;
    word = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0)
    number.push_back(static_cast<std::uint32_t>(carry));
}

void multiply_by_power_of_ten(BigNumber &number, long long power) {
  constexpr std::uint32_t billion = 1'000'000'000;
  for (; power >= 9; power -= 9)
    multiply_add(number, billion, 0);
  for (; power > 0; --power)
    multiply_add(number, 10, 0);
}

// The significant digits as a whole number, nine at a time.
BigNumber digits_number(std::string_view text, const Significand &digits) {
  BigNumber number;
  std::uint32_t group = 0;
  std::uint32_t group_scale = 1;
  for (std::size_t at = digits.first; at <= digits.last; ++at) {
    if (text[at] == '.')
      continue;
    group = group * 10 + static_cast<std::uint32_t>(text[at] - '0');
    group_scale *= 10;
    if (group_scale == 1'000'000'000) {
      multiply_add(number, group_scale, group);
      group = 0;
      group_scale = 1;
    }
  }
  multiply_add(number, group_scale, group);
  return number;
}

long long bit_length(const BigNumber &number) {
  if (number.empty())
    return 0;
  return static_cast<long long>(number.size() - 1) * 32 + std::bit_width(number.back());
}

void shift_left(BigNumber &number, long long bits) {
  if (number.empty() || bits == 0)
    return;
  const auto words = static_cast<std::size_t>(bits / 32);
  const auto rest = static_cast<unsigned>(bits % 32);
  if (rest != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t &word : number) {
      const std::uint32_t moved = word << rest | carry;
      carry = word >> (32 - rest);
      word = moved;
    }
    if (carry != 0)
      number.push_back(carry);
  }
  number.insert(number.begin(), words, 0);
}

int compare(const BigNumber &a, const BigNumber &b) {
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  return 0;
}

// a - b, for a not below b.
void subtract(BigNumber &a, const BigNumber &b) {
  std::uint32_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t taken = std::uint64_t{i < b.size() ? b[i] : 0U} + borrow;
    borrow = a[i] < taken ? 1 : 0;
    a[i] = static_cast<std::uint32_t>(a[i] - taken);
  }
  while (!a.empty() && a.back() == 0)
    a.pop_back();
}

// numerator / denominator rounded to the nearest extended value, ties to even. The quotient's
// significand is worked out bit by bit by long division, and what is left decides the rounding.
Real nearest_quotient(BigNumber numerator, BigNumber denominator) {
  // Align the two so that numerator / denominator lies in [1, 2), times 2^lead.
  long long lead = bit_length(numerator) - bit_length(denominator);
  if (lead >= 0)
    shift_left(denominator, lead);
  else
    shift_left(numerator, -lead);
  if (compare(numerator, denominator) < 0) {
    shift_left(numerator, 1);
    --lead;
  }
  // Below the normal range a subnormal keeps fewer bits; the unit of its last bit stays
  // 2^least_unit_exponent.
  const long long bits = std::min<long long>(significand_bits, lead - least_unit_exponent + 1);
  if (bits < 0)
    return {}; // below half the least subnormal
  std::uint64_t significand = 0;
  for (long long bit = 0; bit < bits; ++bit) {
    significand <<= 1;
    if (compare(numerator, denominator) >= 0) {
      subtract(numerator, denominator);
      significand |= 1;
    }
    shift_left(numerator, 1);
  }
  // The numerator is now twice what is left, in units of the denominator.
  long long unit_exponent = lead - bits + 1;
  const int rest = compare(numerator, denominator);
  if (rest > 0 || (rest == 0 && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) { // carried out of all 64 bits
      significand = std::uint64_t{1} << (significand_bits - 1);
      ++unit_exponent;
    }
  }
  return exact_real(false, significand, unit_exponent);
}

// digits * 10^scale rounded once to the nearest extended value. A whole number that stays below
// 2^64 is exact; any other is an exact fraction of whole numbers, rounded once.
Real integer_arithmetic_value(std::string_view text, const Significand &digits, long long scale) {
  if (digits.count <= most_whole_digits && scale >= 0 && scale < most_whole_digits) {
    std::uint64_t power = 1;
    for (long long place = 0; place < scale; ++place)
      power *= 10;
    if (digits.whole <= std::numeric_limits<std::uint64_t>::max() / power)
      return whole_real(false, digits.whole * power);
  }
  BigNumber numerator = digits_number(text, digits);
  BigNumber denominator{1};
  if (scale >= 0)
    multiply_by_power_of_ten(numerator, scale);
  else
    multiply_by_power_of_ten(denominator, -scale);
  return nearest_quotient(std::move(numerator), std::move(denominator));
}

// The decimal number given by `digits` times 10 to the power `exponent`, rounded once to the
// nearest Real.
Real decimal_value(std::string_view text, const Significand &digits, long long exponent) {
  const long long scale = digits.last_place + exponent;
  constexpr long long largest_place = 5000;   // 10^5000 is beyond every finite Real
  constexpr long long smallest_place = -5000; // 10^-5000 is below half the least Real
  const long long lead_place = digits.first_place + exponent;
  if (lead_place > largest_place)
    return infinity(false);
  if (lead_place < smallest_place)
    return {};
  return integer_arithmetic_value(text, digits, scale);
}

bool is_leading_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// |x| rounded to the nearest whole number, ties to even; above 32768 for infinity and for every
// value beyond the Integers.
std::uint64_t rounded_magnitude(Real x) {
  const int whole_shift = static_cast<int>(unit_exponent_bias) - x.biased_exponent;
  // From 1 to below 2^63, as every line number: the whole part, and the fraction moved to the
  // top bits and compared with a half.
  if (whole_shift > 0 && whole_shift < significand_bits) {
    const std::uint64_t whole = x.significand >> whole_shift;
    const std::uint64_t fraction = x.significand << (significand_bits - whole_shift);
    const bool up = fraction > integer_bit || (fraction == integer_bit && (whole & 1) != 0);
    return whole + (up ? 1 : 0);
  }
  constexpr std::uint64_t beyond_integers = 32769;
  if (whole_shift <= 0) // 2^63 or more, and infinity
    return x.significand == 0 ? 0 : beyond_integers;
  if (whole_shift == significand_bits) // from a half to below 1: a half itself goes to 0
    return x.significand > integer_bit ? 1 : 0;
  return 0; // below a half, zero and the subnormals included
}

} // namespace

Real text_value(std::string_view text) {
  Scan scan{text, 0};
  while (is_leading_space(current(scan)))
    ++scan.at;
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
  if (mantissa.digit_count == 0)
    return {};
  if (is_plain_whole_number(mantissa) && !is_exponent_letter(current(scan)))
    return whole_real(negative, mantissa.value);
  const long long exponent = read_exponent(scan);
  Significand digits;
  Real value =
      find_significand(text, mantissa, digits) ? decimal_value(text, digits, exponent) : Real{};
  value.negative = negative;
  return value;
}

Real floor_value(Real x) {
  const long long unit_exponent = unit_exponent_of(x);
  if (x.biased_exponent == infinite_exponent || x.significand == 0 || unit_exponent >= 0)
    return x;
  if (unit_exponent <= -significand_bits) // between -1 and 1, not 0
    return whole_real(x.negative, x.negative ? 1 : 0);
  const auto shift = static_cast<int>(-unit_exponent);
  if ((x.significand & ((std::uint64_t{1} << shift) - 1)) == 0)
    return x;
  const std::uint64_t whole = x.significand >> shift;
  return whole_real(x.negative, x.negative ? whole + 1 : whole);
}

Integer round_to_integer(Real x) {
  const std::uint64_t magnitude = rounded_magnitude(x);
  if (magnitude > (x.negative ? 32768U : 32767U))
    raise_failure(failure::overflow, rounded_out_of_range);
  const auto whole = static_cast<int>(magnitude);
  return static_cast<Integer>(x.negative ? -whole : whole);
}

Integer count_up(Integer count, int failure_position) {
  if (count == std::numeric_limits<Integer>::max())
    raise_failure(failure::overflow, failure_position);
  return static_cast<Integer>(count + 1);
}

} // namespace morvane
