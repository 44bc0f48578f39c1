#include "text/numbers.h"

#include "support/failures.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {
namespace {

using testing::failure_from;
using testing::failure_raised_by;

// ---- Expected values, laid out in the format's fields here a second way

constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
constexpr int least_power = -16445; // of the least subnormal's last bit
constexpr Real infinity{false, infinite_exponent, integer_bit};

// `significand` * 2^`power`, which the format holds exactly: the significand moved up until its
// integer bit is set or the power reaches the subnormals'; infinity from 2^16384 on.
Real extended(std::uint64_t significand, int power) {
  if (significand == 0)
    return {};
  while ((significand & integer_bit) == 0 && power > least_power) {
    significand <<= 1;
    --power;
  }
  if ((significand & integer_bit) == 0)
    return {false, 0, significand};
  if (power + 63 >= 16384)
    return infinity;
  return {false, static_cast<std::uint16_t>(power + 63 + 16383), significand};
}

Real negative(Real x) {
  x.negative = true;
  return x;
}

Real whole(long long n) {
  return n < 0 ? negative(extended(static_cast<std::uint64_t>(-n), 0))
               : extended(static_cast<std::uint64_t>(n), 0);
}

// A Real's fields as text, so that a difference shows bit for bit and the sign of a zero counts.
std::string fields(Real x) {
  std::ostringstream out;
  out << (x.negative ? '-' : '+') << " exponent " << x.biased_exponent << " significand 0x"
      << std::hex << x.significand;
  return out.str();
}

struct ValueCase {
  // A view that owns nothing. Rows built from a string sum such as "1E" + digits stay valid
  // because the temporary lives until the whole expect_values call has ended; a table kept in a
  // variable would dangle.
  std::string_view text;
  Real expected;
};

void expect_values(const std::vector<ValueCase> &cases) {
  for (const ValueCase &c : cases)
    EXPECT_EQ(fields(text_value(c.text)), fields(c.expected)) << "[" << c.text << "]";
}

TEST(TextValue, ReadsTheNumberAtTheFront) {
  expect_values({
      {"12", whole(12)},       {"  12", whole(12)}, {"12  ", whole(12)},
      {"1 2", whole(1)},       {"0012", whole(12)}, {"+7", whole(7)},
      {"-7", whole(-7)},       {"- 7", whole(0)},   {"1.5", extended(3, -1)},
      {".5", extended(1, -1)}, {"5.", whole(5)},    {"1.2.3", extended(0x999999999999999a, -63)},
      {"1E3", whole(1000)},    {"2D2", whole(200)}, {"5e-1", extended(1, -1)},
      {"1E", whole(1)},        {"12AB", whole(12)}, {"A12", whole(0)},
      {"%123", whole(0)},      {"&H1F", whole(31)}, {"&17", whole(15)},
      {"&B101", whole(5)},     {"", whole(0)},
  });
}

TEST(TextValue, ReadsFourCharacterNumberFields) {
  expect_values({
      {"  12", whole(12)},
      {"12 3", whole(12)},
      {"   0", whole(0)},
      {"    ", whole(0)},
      {"-  1", whole(0)},
      {" 0.5", extended(1, -1)},
      {"&H10", whole(16)},
      {"9E99", extended(0x83ac11db624c5036, 269)},
  });
}

TEST(TextValue, SkipsOnlyBlanksTabsAndLineFeedsInFront) {
  expect_values({
      {"\t12", whole(12)},
      {"\n12", whole(12)},
      {" \t\n 12", whole(12)},
      {"\r12", whole(0)},
      {"\f12", whole(0)},
      {"1\t2", whole(1)},
      {"+ 7", whole(0)},
  });
}

TEST(TextValue, TakesOneSignAndOnePoint) {
  expect_values({
      {"+-7", whole(0)},
      {"--7", whole(0)},
      {"-+7", whole(0)},
      {"-.5", negative(extended(1, -1))},
      {".", whole(0)},
      {"-", whole(0)},
      {"+", whole(0)},
      {"..5", whole(0)},
      {"1..5", whole(1)},
      {"12.34", extended(0xc570a3d70a3d70a4, -60)},
      {"-12.5x", negative(extended(25, -1))},
      {"0.0", whole(0)},
      {"00.50", extended(1, -1)},
  });
}

TEST(TextValue, ReadsTheExponentBehindItsLetter) {
  expect_values({
      {"1.E2", whole(100)},
      {".5E1", whole(5)},
      {"1E+2", whole(100)},
      {"1e2", whole(100)},
      {"1d2", whole(100)},
      {"1D-2", extended(0xa3d70a3d70a3d70a, -70)},
      {"1E-", whole(1)},
      {"1E+", whole(1)},
      {"1e+x", whole(1)},
      {"1E2.5", whole(100)},
      {"1E 2", whole(1)},
      {"1E--2", whole(1)},
      {"1F2", whole(1)},
      {".E3", whole(0)},
      {"E3", whole(0)},
      {"1.5E003", whole(1500)},
      {"25E-2", extended(1, -2)},
  });
}

TEST(TextValue, PrefixedNumbersAreUnsigned16BitTakenAsSigned) {
  const std::vector<std::pair<std::string_view, int>> cases = {
      {"&HFFFF", -1}, {"&H8000", -32768}, {"&H7FFF", 32767}, {"&hff", 255},  {"&HfF", 255},
      {"&H10000", 0}, {"&H0000FFFF", -1}, {"&O17", 15},      {"&o17", 15},   {"&Q17", 15},
      {"&q17", 15},   {"&177777", -1},    {"&200000", 0},    {"&18", 1},     {"&B102", 2},
      {"&b11", 3},    {"&", 0},           {"&H", 0},         {"&HG1", 0},    {"&B2", 0},
      {"&X1", 0},     {"-&H1F", 0},       {"+&H1F", 0},      {"  &H10", 16}, {"&H1F.5", 31},
      {"&H1E2", 482}, {"& 1", 0},
  };
  for (const auto &[text, value] : cases)
    EXPECT_EQ(fields(text_value(text)), fields(whole(value))) << "[" << text << "]";
}

TEST(TextValue, MinusZeroIsANegativeZero) {
  for (const std::string_view text : {"-0", "-0.0", "-.0", "-0E5", "-00", "-1E-5000"})
    EXPECT_EQ(fields(text_value(text)), fields(negative(whole(0)))) << text;
  EXPECT_EQ(fields(text_value("0")), fields(whole(0)));
  EXPECT_EQ(fields(text_value("-")), fields(whole(0)));
}

TEST(TextValue, RoundsOnceToTheNearestReal) {
  expect_values({
      {"0.1", extended(0xcccccccccccccccd, -67)},
      {"123456789012345678", whole(123456789012345678)},
      {"3.14159265358979323846264338327950288419716939937510", extended(0xc90fdaa22168c235, -62)},
      {"1.18973149535723176502E4932", extended(~std::uint64_t{0}, 16320)},
      {"3.64519953188247460253E-4951", extended(1, least_power)},
  });
  // 2^64 + 1 lies halfway between two neighbouring Reals: the even one wins, unless any digit
  // far behind it tips the balance.
  expect_values({
      {"18446744073709551617", extended(1, 64)},
      {"18446744073709551617.000000000000000000000000000000000000000000000001",
       extended(integer_bit + 1, 1)},
      {"18446744073709551619", extended(integer_bit + 2, 1)},
  });
}

TEST(TextValue, OverflowGivesInfinityAndUnderflowZero) {
  expect_values({
      {"1E4933", infinity},
      {"-1E4933", negative(infinity)},
      {"1E-5000", whole(0)},
      {"1E999999999999999999999999", infinity},
      {"1E-999999999999999999999999", whole(0)},
      {"0E999999999999999999999999", whole(0)},
  });
}

TEST(TextValue, LongDigitRunsStillGiveTheRightValue) {
  const std::string many_exponent_digits(3000, '9');
  expect_values({
      {"1E" + many_exponent_digits, infinity},
      {"1E-" + many_exponent_digits, whole(0)},
  });
  const std::string many_zeros(5000, '0');
  const std::string point_then_one = "0." + many_zeros + "1E5001";
  const std::string one_then_zeros = "1" + many_zeros + "E-5000";
  const std::string long_and_small = "1" + many_zeros + "E-9000";
  const std::string long_fraction = "4.2" + many_zeros + "1";
  const std::string zeros_then_digits = many_zeros + "42";
  expect_values({
      {"1" + many_zeros, infinity},
      {point_then_one, whole(1)},
      {one_then_zeros, whole(1)},
      {long_and_small, extended(0x9c3d73864f3805c, -13347)},
      {zeros_then_digits, whole(42)},
      {long_fraction, extended(0x8666666666666666, -61)},
  });
}

// ---- Exact decimal texts of values that lie exactly halfway between two neighbouring Reals

// `digits` (a whole number in decimal) times `factor`.
std::string multiplied(const std::string &digits, std::uint32_t factor) {
  // Long multiplication from the last digit forward. "96" times 5 writes 0 and carries 3, then
  // writes 8 and carries 4, and the leftover carry goes in front: "480".
  std::string product(digits.size(), '0');
  std::uint64_t carry = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const std::uint64_t part = std::uint64_t(digits[i] - '0') * factor + carry;
    product[i] = static_cast<char>('0' + part % 10);
    carry = part / 10;
  }
  for (; carry != 0; carry /= 10)
    product.insert(product.begin(), static_cast<char>('0' + carry % 10));
  return product;
}

// The exact decimal text of `whole` times 2^power: times 5^-power over 10^-power when the power
// is negative.
std::string exact_decimal(std::string whole, int power) {
  // A negative power works because 2^-k equals 5^k / 10^k. For "3" and -2, 3 * 25 gives "75"; with
  // two places wanted, a zero goes in front and the point behind it: "0.75".
  const std::uint32_t factor = power >= 0 ? 2 : 5;
  // 5^13 is the largest power of 5 that fits the 32-bit factor. Thirteen powers at a time keep the
  // smallest case, 2^-16446, to 1266 passes over the digits.
  const std::uint32_t factor_13 = power >= 0 ? 8192 : 1220703125; // 2^13 and 5^13
  int left = power >= 0 ? power : -power;
  for (; left >= 13; left -= 13)
    whole = multiplied(whole, factor_13);
  for (; left > 0; --left)
    whole = multiplied(whole, factor);
  if (power >= 0)
    return whole;
  const auto places = static_cast<std::size_t>(-power);
  if (whole.size() <= places)
    whole.insert(0, places - whole.size() + 1, '0');
  whole.insert(whole.size() - places, ".");
  return whole;
}

// A Real between the extended values `significand` and `significand` + 1, times 2^power.
struct TieCase {
  std::uint64_t significand;
  int power;
};

TEST(TextValue, HalfwayGoesToTheEvenNeighbourAndAnyDigitBeyondDecides) {
  constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
  const std::vector<TieCase> cases = {
      {top_bit, 0},
      {top_bit + 1, 0},
      {top_bit + 2, 40},
      {top_bit + 5, -70},
      {~std::uint64_t{0} - 1, -1},
      {~std::uint64_t{0}, 200}, // carries to 2^64
      {0x9e3779b97f4a7c15, -16445 + 1},
      {6, -16445}, // normal and subnormal
      {0, -16445},
      {1, -16445},
      {~std::uint64_t{0} - 1, 16320},
      {~std::uint64_t{0}, 16320}, // between the greatest Real and overflow: infinity is even
  };
  for (const TieCase &c : cases) {
    std::string odd = multiplied(std::to_string(c.significand), 2);
    ++odd.back(); // twice a whole number ends in an even digit
    const std::string tie = exact_decimal(odd, c.power - 1);
    std::string below = tie; // ends in 1 to 9
    below.back() = static_cast<char>(below.back() - 1);
    const std::string above = tie + (tie.find('.') == std::string::npos ? ".0001" : "0001");
    const Real lower = extended(c.significand, c.power);
    const Real upper = c.significand == ~std::uint64_t{0} ? extended(1, c.power + 64)
                                                          : extended(c.significand + 1, c.power);
    const Real even = c.significand % 2 == 0 ? lower : upper;
    EXPECT_EQ(fields(text_value(tie)), fields(even)) << c.significand << " * 2^" << c.power;
    EXPECT_EQ(fields(text_value(below)), fields(lower)) << c.significand << " * 2^" << c.power;
    EXPECT_EQ(fields(text_value(above)), fields(upper)) << c.significand << " * 2^" << c.power;
  }
}

TEST(AboveZero, HoldsForEveryPositiveValueAndNoZero) {
  for (const std::string_view text : {"1", "0.001", "3.6E-4951", "1E5000"})
    EXPECT_TRUE(above_zero(text_value(text))) << text;
  for (const std::string_view text : {"", "0", "-0", "-1", "-3.6E-4951", "-1E5000", "1E-5000"})
    EXPECT_FALSE(above_zero(text_value(text))) << text;
}

TEST(FloorValue, RoundsDown) {
  const std::vector<std::pair<std::string_view, Real>> cases = {
      {"7.9", whole(7)},
      {"-0.5", whole(-1)},
      {"4", whole(4)},
      {"-4", whole(-4)},
      {"-7.9", whole(-8)},
      {"2.5", whole(2)},
      {"0.3", whole(0)},
      {"-0", negative(whole(0))},
      {"3.6E-4951", whole(0)},
      {"-3.6E-4951", whole(-1)},
      {"-0.9999", whole(-1)},
      // A fraction behind 62 bits of whole number, and a whole number that grows a bit.
      {"9007199254740993.5", whole(9007199254740993)},
      {"-4611686018427387903.5", whole(-4611686018427387904)},
      {"1E30", text_value("1E30")},
      {"1E5000", infinity},
      {"-1E5000", negative(infinity)},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(fields(floor_value(text_value(text))), fields(expected)) << text;
}

TEST(RoundToInteger, GoesToTheNearestAndTiesToEven) {
  const std::vector<std::pair<std::string_view, int>> cases = {
      {"0.5", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"3.5", 4},
      {"-0.5", 0},
      {"-1.5", -2},
      {"-2.5", -2},
      {"0.49", 0},
      {"0.51", 1},
      {"32767.4", 32767},
      {"-32768.5", -32768},
      {"-32767.5", -32768},
      {"12", 12},
      {"-0", 0},
      {"0.75", 1},
      {"0.25", 0},
      {"0.5000000000000000001", 1},
      {"3.6E-4951", 0},
      {"32766.5", 32766},
      {"-32768", -32768},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(round_to_integer(text_value(text)), expected) << text;
}

TEST(RoundToInteger, ReadsFieldValues) {
  EXPECT_EQ(round_to_integer(text_value(" 0.5")), 0);
  EXPECT_EQ(round_to_integer(text_value(" 1.5")), 2);
  EXPECT_EQ(round_to_integer(text_value(" 2.5")), 2);
  EXPECT_EQ(round_to_integer(text_value("-0")), 0);
  EXPECT_EQ(failure_raised_by([] { round_to_integer(text_value("9E99")); }), 6);
}

TEST(RoundToInteger, OutsideTheIntegerRangeFailsWith6) {
  const Real quiet_nan{false, infinite_exponent, std::uint64_t{3} << 62};
  const std::vector<Real> values = {
      text_value("32767.5"),
      text_value("32768"),
      text_value("-32768.6"),
      text_value("-32769"),
      text_value("1E19"),
      text_value("-9E99"),
      infinity,
      negative(infinity),
      quiet_nan,
  };
  for (const Real value : values)
    EXPECT_EQ(failure_raised_by([value] { round_to_integer(value); }), 6) << fields(value);
}

TEST(CountUp, AddsOneAndFailsPast32767AtTheGivenPosition) {
  EXPECT_EQ(count_up(0, 701), 1);
  EXPECT_EQ(count_up(32766, 701), 32767);
  EXPECT_EQ(count_up(-32768, 701), -32767);
  // The failure must carry the position handed in by the caller, not one of count_up's own.
  const RunTimeFailure raised = failure_from([] { count_up(32767, 742); });
  EXPECT_EQ(raised.failure_number, 6);
  EXPECT_EQ(raised.failure_position, 742);
}

} // namespace
} // namespace morvane
