// text_value and round_to_integer on arbitrary bytes. Neither may crash, and for a short text
// text_value gives the correctly rounded value, worked out here a second way: the number is read
// by its grammar into an exact fraction of big integers, rounded once, to nearest with ties to
// even, into the 64-bit significand of the extended format, subnormals and infinity included,
// and laid out in the format's fields bit by bit.

#include "fuzz_support.h"

#include "text/failure.h"
#include "text/numbers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::fuzz {

namespace {

// Texts up to this length are decoded a second way; longer ones are only run.
constexpr std::size_t checked_length = 12;

// ---- Big integers, little-endian 32-bit words, no leading zero word.

using Big = std::vector<std::uint32_t>;

void trim(Big &a) {
  while (!a.empty() && a.back() == 0)
    a.pop_back();
}

void multiply_add(Big &a, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t &word : a) {
    const std::uint64_t product = std::uint64_t{word} * factor + carry;
    word = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0)
    a.push_back(static_cast<std::uint32_t>(carry));
}

Big power_of_ten(long long exponent) {
  Big a{1};
  for (; exponent >= 9; exponent -= 9)
    multiply_add(a, 1'000'000'000U, 0);
  for (; exponent > 0; --exponent)
    multiply_add(a, 10U, 0);
  return a;
}

long long bit_length(const Big &a) {
  if (a.empty())
    return 0;
  long long bits = static_cast<long long>(a.size() - 1) * 32;
  for (std::uint32_t top = a.back(); top != 0; top >>= 1)
    ++bits;
  return bits;
}

Big shifted_left(const Big &a, long long bits) {
  if (a.empty())
    return a;
  const auto words = static_cast<std::size_t>(bits / 32);
  const auto rest = static_cast<unsigned>(bits % 32);
  Big result(words, 0);
  std::uint32_t carry = 0;
  for (const std::uint32_t word : a) {
    result.push_back((word << rest) | carry);
    carry = rest == 0 ? 0 : word >> (32 - rest);
  }
  result.push_back(carry);
  trim(result);
  return result;
}

int compare(const Big &a, const Big &b) {
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  return 0;
}

// a - b, for a not below b.
void subtract(Big &a, const Big &b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t difference = std::int64_t{a[i]} - borrow - (i < b.size() ? b[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0)
      difference += std::int64_t{1} << 32;
    a[i] = static_cast<std::uint32_t>(difference);
  }
  trim(a);
}

// The quotient of `numerator` by `denominator` when it is below 2^65, bit by bit; the
// remainder is left in `numerator`. The quotient's bit 64 goes to `quotient_top`.
std::uint64_t divide(Big &numerator, const Big &denominator, bool &quotient_top) {
  std::uint64_t quotient = 0;
  quotient_top = false;
  for (int bit = 64; bit >= 0; --bit) {
    const Big part = shifted_left(denominator, bit);
    if (compare(numerator, part) < 0)
      continue;
    subtract(numerator, part);
    if (bit == 64)
      quotient_top = true;
    else
      quotient |= std::uint64_t{1} << bit;
  }
  return quotient;
}

// ---- Exact values

// A Real as sign, significand and binary exponent: magnitude = significand * 2^exponent.
struct ExactReal {
  bool negative = false;
  bool infinite = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

constexpr int least_exponent = -16445;   // of the least subnormal, 2^-16445
constexpr int greatest_exponent = 16320; // of the greatest finite value, (2^64 - 1) * 2^16320

// numerator / denominator rounded to nearest, ties to even, into an ExactReal.
ExactReal round_fraction(bool negative, const Big &numerator, const Big &denominator) {
  ExactReal result;
  result.negative = negative;
  if (numerator.empty())
    return result;
  // The quotient at this exponent lies from 2^63 to below 2^65.
  long long exponent = bit_length(numerator) - bit_length(denominator) - 64;
  for (;;) {
    const long long used = std::max<long long>(exponent, least_exponent);
    Big remainder = used >= 0 ? numerator : shifted_left(numerator, -used);
    const Big scaled_denominator = used >= 0 ? shifted_left(denominator, used) : denominator;
    bool too_wide = false;
    std::uint64_t quotient = divide(remainder, scaled_denominator, too_wide);
    if (too_wide) {
      ++exponent;
      continue;
    }
    long long final_exponent = used;
    const int half = compare(shifted_left(remainder, 1), scaled_denominator);
    if (half > 0 || (half == 0 && (quotient & 1) != 0)) {
      ++quotient;
      if (quotient == 0) { // carried out of the 64 bits
        quotient = std::uint64_t{1} << 63;
        ++final_exponent;
      }
    }
    result.significand = quotient;
    result.exponent = static_cast<int>(std::min<long long>(final_exponent, greatest_exponent + 1));
    result.infinite = final_exponent > greatest_exponent;
    return result;
  }
}

// The fields of the extended format for `value`: the significand moved up a bit at a time until
// its integer bit is set or the exponent reaches the subnormals', whose biased exponent is 0.
Real to_real(const ExactReal &value) {
  constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
  constexpr int bias_of_last_bit = 16383 + 63;
  Real real;
  real.negative = value.negative;
  if (value.infinite) {
    real.biased_exponent = 0x7fff;
    real.significand = integer_bit;
    return real;
  }
  std::uint64_t significand = value.significand;
  long long exponent = value.exponent;
  while (significand != 0 && (significand & integer_bit) == 0 && exponent > least_exponent) {
    significand <<= 1;
    --exponent;
  }
  real.significand = significand;
  if ((significand & integer_bit) != 0)
    real.biased_exponent = static_cast<std::uint16_t>(exponent + bias_of_last_bit);
  return real;
}

// ---- The number grammar, read a second way

struct Reader {
  std::string_view text;
  std::size_t at = 0;
  bool more() const { return at < text.size(); }
  char next() const { return more() ? text[at] : '\0'; }
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int digit_value(char c, int base) {
  int value = 99;
  if (is_digit(c))
    value = c - '0';
  if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

ExactReal whole(long value) {
  ExactReal result;
  result.negative = value < 0;
  result.significand = static_cast<std::uint64_t>(value < 0 ? -value : value);
  return result;
}

// "&", an optional radix letter, the digits of that base as an unsigned 16-bit value read as
// signed; nothing, or more than 65535, is 0.
ExactReal prefixed(Reader &reader) {
  int base = 8;
  switch (reader.next()) {
  case 'H':
  case 'h':
    base = 16;
    ++reader.at;
    break;
  case 'O':
  case 'o':
  case 'Q':
  case 'q':
    ++reader.at;
    break;
  case 'B':
  case 'b':
    base = 2;
    ++reader.at;
    break;
  default:
    break;
  }
  long value = 0;
  bool any = false;
  bool too_large = false;
  while (reader.more() && digit_value(reader.next(), base) >= 0) {
    value = value * base + digit_value(reader.next(), base);
    too_large = too_large || value > 65535;
    value = std::min(value, 65536L);
    any = true;
    ++reader.at;
  }
  if (!any || too_large)
    return {};
  return whole(value >= 32768 ? value - 65536 : value);
}

ExactReal decode(std::string_view text) {
  Reader reader{text};
  while (reader.next() == ' ' || reader.next() == '\t' || reader.next() == '\n')
    ++reader.at;
  if (reader.next() == '&') {
    ++reader.at;
    return prefixed(reader);
  }
  bool negative = false;
  if (reader.next() == '+' || reader.next() == '-') {
    negative = reader.next() == '-';
    ++reader.at;
  }
  std::string digits;
  long long places_after_point = 0;
  bool point = false;
  for (; reader.more(); ++reader.at) {
    const char c = reader.next();
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!is_digit(c))
      break;
    digits += c;
    if (point)
      ++places_after_point;
  }
  if (digits.empty())
    return {};
  long long exponent = 0;
  const char letter = reader.next();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++reader.at;
    bool exponent_negative = false;
    if (reader.next() == '+' || reader.next() == '-') {
      exponent_negative = reader.next() == '-';
      ++reader.at;
    }
    for (; reader.more() && is_digit(reader.next()); ++reader.at)
      exponent = std::min(exponent * 10 + (reader.next() - '0'), 1'000'000'000'000LL);
    if (exponent_negative)
      exponent = -exponent;
  }
  const std::size_t first_nonzero = digits.find_first_not_of('0');
  if (first_nonzero == std::string::npos) {
    ExactReal zero;
    zero.negative = negative;
    return zero;
  }
  digits.erase(0, first_nonzero);
  const long long scale = exponent - places_after_point; // value = digits * 10^scale
  const auto digit_count = static_cast<long long>(digits.size());
  // 10^4933 is beyond the greatest Real, 10^-4952 below half the least one.
  if (scale + digit_count - 1 > 4933) {
    ExactReal infinite;
    infinite.negative = negative;
    infinite.infinite = true;
    return infinite;
  }
  if (scale + digit_count < -4952) {
    ExactReal zero;
    zero.negative = negative;
    return zero;
  }
  Big numerator;
  for (const char c : digits)
    multiply_add(numerator, 10U, static_cast<std::uint32_t>(c - '0'));
  Big denominator{1};
  if (scale >= 0) {
    long long left = scale;
    for (; left >= 9; left -= 9)
      multiply_add(numerator, 1'000'000'000U, 0);
    for (; left > 0; --left)
      multiply_add(numerator, 10U, 0);
  } else {
    denominator = power_of_ten(-scale);
  }
  return round_fraction(negative, numerator, denominator);
}

// ---- Rounding to an Integer, a second way

// The whole number nearest to `value`, ties to even; false when it lies outside the Integers.
bool exact_integer(const ExactReal &value, int &result) {
  if (value.infinite)
    return false;
  std::uint64_t magnitude = value.significand;
  if (value.exponent > 0) {
    if (magnitude != 0 && (value.exponent >= 16 || (magnitude >> (16 - value.exponent)) != 0))
      return false;
    magnitude <<= value.exponent;
  } else if (value.exponent < 0) {
    const int shift = -value.exponent;
    const std::uint64_t whole_part = shift >= 64 ? 0 : magnitude >> shift;
    bool up = false;
    if (shift <= 64) {
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      const std::uint64_t fraction =
          shift == 64 ? magnitude : magnitude & ((std::uint64_t{1} << shift) - 1);
      up = fraction > half || (fraction == half && (whole_part & 1) != 0);
    }
    magnitude = whole_part + (up ? 1 : 0);
  }
  const std::uint64_t limit = value.negative ? 32768 : 32767;
  if (magnitude > limit)
    return false;
  result = value.negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
  return true;
}

void check_rounding(const ExactReal &value) {
  const Real real = to_real(value);
  int expected = 0;
  const bool fits = exact_integer(value, expected);
  try {
    const Integer rounded = round_to_integer(real);
    check(fits, "round_to_integer gave a value outside -32768 to 32767");
    check(rounded == expected, "round_to_integer gave a wrong value");
  } catch (const RunTimeFailure &failure) {
    check(!fits, "round_to_integer failed on a value that fits");
    check(failure.failure_number == failure::overflow, "round_to_integer failed with other than 6");
  }
}

bool same_real(Real a, Real b) {
  return a.negative == b.negative && a.biased_exponent == b.biased_exponent &&
         a.significand == b.significand;
}

// Bytes 1 to 10 of the input as a Real near the Integer range: 8 bytes of significand, an
// exponent from -100 to 27, and a sign; a few of them are infinity or not a number.
void check_rounding_of_bytes(const std::uint8_t *data, std::size_t size) {
  constexpr std::size_t needed = 10;
  if (size < needed)
    return;
  ExactReal value;
  std::memcpy(&value.significand, data, sizeof value.significand);
  const std::uint8_t exponent_byte = data[8];
  const std::uint8_t sign_byte = data[9];
  value.exponent = exponent_byte % 128 - 100;
  value.negative = (sign_byte & 1) != 0;
  if ((sign_byte & 6) == 6) {
    try {
      constexpr Real quiet_nan{false, 0x7fff, std::uint64_t{3} << 62};
      round_to_integer(quiet_nan);
      fail("round_to_integer gave a value for a NaN");
    } catch (const RunTimeFailure &failure) {
      check(failure.failure_number == failure::overflow, "a NaN failed with other than 6");
    }
    return;
  }
  value.infinite = (sign_byte & 6) == 4;
  check_rounding(value);
}

} // namespace

} // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace morvane::fuzz;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const morvane::Real value = morvane::text_value(text);
  if (size <= checked_length) {
    const ExactReal expected = decode(text);
    check(same_real(value, to_real(expected)), "text_value is not the correctly rounded value");
    check_rounding(expected);
  } else {
    try {
      morvane::round_to_integer(value);
    } catch (const morvane::RunTimeFailure &failure) {
      check(failure.failure_number == morvane::failure::overflow,
            "round_to_integer failed with other than 6");
    }
  }
  check_rounding_of_bytes(data, size);
  return 0;
}
