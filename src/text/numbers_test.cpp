/*
 * Checks how texts become Reals and how Reals become Integers, mostly through tables of inputs
 * with expected results. The table tests for texts share one parameterized fixture, so the same
 * rows run once for each way of rounding. Expected values are hexadecimal constants or, for ties,
 * are computed here by decimal string arithmetic that uses none of the code under test. A
 * randomized test then compares the two roundings with each other, and the tests at the end call
 * the floor, rounding and counting functions directly.
 */
#include "text/numbers.h"

#include "support/failures.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Test names and messages show a rounding by name.
void PrintTo(Rounding rounding, std::ostream *out);
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Rounding. Its output also becomes the suffix of each parameterized test's name, where only
// letters, digits and underscores are allowed and no two may be alike.
void PrintTo(Rounding rounding, std::ostream *out) {
  *out << (rounding == Rounding::extended_hardware ? "ExtendedHardware" : "IntegerArithmetic");
}

namespace {

using testing::failure_from;
using testing::failure_raised_by;

constexpr Real infinity = std::numeric_limits<Real>::infinity();

// The ends of the 80-bit extended format, whatever long double is on this host; inexact decimal
// values below are written as their nearest extended value in hexadecimal, which every Real
// holds exactly.
constexpr Real greatest_extended = 0xf.fffffffffffffffp+16380L;
constexpr Real least_extended = 0x1p-16445L;

struct ValueCase {
  // A view that owns nothing. Rows built from a string sum such as "1E" + digits stay valid
  // because the temporary lives until the whole expect_values call has ended; a table kept in a
  // variable would dangle.
  std::string_view text;
  Real expected;
};

// Each table of texts is read with both roundings; the hardware one exists only where long
// double is the 80-bit format.
class TextValue : public ::testing::TestWithParam<Rounding> {
protected:
  // Where the hardware rounding isn't built, text_value falls back to the integer one, so running
  // the body would only repeat the other parameter's tests under a misleading name.
  void SetUp() override {
    if (GetParam() == Rounding::extended_hardware && !extended_hardware_built)
      GTEST_SKIP() << "long double is not the 80-bit extended format on this host";
  }

  Real value_of(std::string_view text) const { return text_value(text, GetParam()); }

  void expect_values(const std::vector<ValueCase> &cases) const {
    for (const ValueCase &c : cases) {
      const Real value = value_of(c.text);
      EXPECT_EQ(value, c.expected) << "[" << c.text << "]";
      // Plain equality holds between 0 and -0, so the sign needs its own check.
      EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << "[" << c.text << "]";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Roundings, TextValue,
                         ::testing::Values(Rounding::extended_hardware,
                                           Rounding::integer_arithmetic),
                         ::testing::PrintToStringParamName());

// Reading stops at the first character that can't continue the number: "1.2.3" ends at the second
// point and is worth 1.2, and "1 2" ends at the blank. In "- 7" no digit follows the sign, which
// makes the whole text worth 0.
TEST_P(TextValue, ReadsTheNumberAtTheFront) {
  expect_values({
      {"12", 12},    {"  12", 12}, {"12  ", 12},   {"1 2", 1},
      {"0012", 12},  {"+7", 7},    {"-7", -7},     {"- 7", 0},
      {"1.5", 1.5L}, {".5", 0.5L}, {"5.", 5},      {"1.2.3", 0x9.99999999999999ap-3L},
      {"1E3", 1000}, {"2D2", 200}, {"5e-1", 0.5L}, {"1E", 1},
      {"12AB", 12},  {"A12", 0},   {"%123", 0},    {"&H1F", 31},
      {"&17", 15},   {"&B101", 5}, {"", 0},
  });
}

TEST_P(TextValue, ReadsFourCharacterNumberFields) {
  expect_values({
      {"  12", 12},
      {"12 3", 12},
      {"   0", 0},
      {"    ", 0},
      {"-  1", 0},
      {" 0.5", 0.5L},
      {"&H10", 16},
      {"9E99", 0x8.3ac11db624c5036p+329L},
  });
}

// A carriage return or form feed isn't skipped, so the mantissa starts there with no digits and
// the result is 0. Blanks are skipped before the sign but not behind it.
TEST_P(TextValue, SkipsOnlyBlanksTabsAndLineFeedsInFront) {
  expect_values({
      {"\t12", 12},
      {"\n12", 12},
      {" \t\n 12", 12},
      {"\r12", 0},
      {"\f12", 0},
      {"1\t2", 1},
      {"+ 7", 0},
  });
}

// In "00.50" only the 5 is significant: it stands at decimal place -1, so the value is 5 * 10^-1.
// The zeros around it move neither end of the significand.
TEST_P(TextValue, TakesOneSignAndOnePoint) {
  expect_values({
      {"+-7", 0},
      {"--7", 0},
      {"-+7", 0},
      {"-.5", -0.5L},
      {".", 0},
      {"-", 0},
      {"+", 0},
      {"..5", 0},
      {"1..5", 1},
      {"12.34", 0xc.570a3d70a3d70a4p+0L},
      {"-12.5x", -12.5L},
      {"0.0", 0},
      {"00.50", 0.5L},
  });
}

// The exponent is added to the place of the last significant digit: "1.5E003" has the digits 15
// with the 5 at place -1, so the scale is 2 and the value 15 * 100. A letter without digits behind
// it counts as exponent 0.
TEST_P(TextValue, ReadsTheExponentBehindItsLetter) {
  expect_values({
      {"1.E2", 100},
      {".5E1", 5},
      {"1E+2", 100},
      {"1e2", 100},
      {"1d2", 100},
      {"1D-2", 0xa.3d70a3d70a3d70ap-10L},
      {"1E-", 1},
      {"1E+", 1},
      {"1e+x", 1},
      {"1E2.5", 100},
      {"1E 2", 1},
      {"1E--2", 1},
      {"1F2", 1},
      {".E3", 0},
      {"E3", 0},
      {"1.5E003", 1500},
      {"25E-2", 0.25L},
  });
}

// "&H8000" is 32768, above 32767, so 65536 is taken off and -32768 is left; "&H10000" is 65536,
// which is too large and gives 0. In "&H1E2" the E is a hexadecimal digit, giving 256 + 224 + 2.
// The "&" is looked for before any sign, so "-&H1F" has a sign with no digits behind it.
TEST_P(TextValue, PrefixedNumbersAreUnsigned16BitTakenAsSigned) {
  expect_values({
      {"&HFFFF", -1}, {"&H8000", -32768}, {"&H7FFF", 32767}, {"&hff", 255},  {"&HfF", 255},
      {"&H10000", 0}, {"&H0000FFFF", -1}, {"&O17", 15},      {"&o17", 15},   {"&Q17", 15},
      {"&q17", 15},   {"&177777", -1},    {"&200000", 0},    {"&18", 1},     {"&B102", 2},
      {"&b11", 3},    {"&", 0},           {"&H", 0},         {"&HG1", 0},    {"&B2", 0},
      {"&X1", 0},     {"-&H1F", 0},       {"+&H1F", 0},      {"  &H10", 16}, {"&H1F.5", 31},
      {"&H1E2", 482}, {"& 1", 0},
  });
}

// "-0" and "-00" are negated on the shortcut for plain whole numbers, the others after the search
// for a significant digit finds none. A lone "-" returns before the sign is applied, hence the
// positive zero.
TEST_P(TextValue, MinusZeroIsANegativeZero) {
  for (const std::string_view text : {"-0", "-0.0", "-.0", "-0E5", "-00"}) {
    const Real value = value_of(text);
    EXPECT_EQ(value, 0) << text;
    EXPECT_TRUE(std::signbit(value)) << text;
  }
  EXPECT_FALSE(std::signbit(value_of("0")));
  EXPECT_FALSE(std::signbit(value_of("-")));
}

// Just above 2^64 neighbouring extended values are 2 apart. 2^64 + 3 lies between significands
// 2^63 + 1 and 2^63 + 2, so the tie goes up to 2^64 + 4, while 2^64 + 1 goes down.
TEST_P(TextValue, RoundsOnceToTheNearestReal) {
  expect_values({
      {"0.1", 0xc.ccccccccccccccdp-7L},
      {"123456789012345678", 123456789012345678.0L},
      {"3.14159265358979323846264338327950288419716939937510", 0xc.90fdaa22168c235p-2L},
      {"1.18973149535723176502E4932", greatest_extended},
      {"3.64519953188247460253E-4951", least_extended},
  });
  // 2^64 + 1 lies halfway between two neighbouring Reals: the even one wins, unless any digit
  // far behind it tips the balance.
  expect_values({
      {"18446744073709551617", 18446744073709551616.0L},
      {"18446744073709551617.000000000000000000000000000000000000000000000001",
       18446744073709551618.0L},
      {"18446744073709551619", 18446744073709551620.0L},
  });
}

// "1E4933" and "1E-5000" lie within the cut-offs of decimal_value, so the rounding itself must
// yield infinity and zero. The long exponents are held at a limit before they are used, and a zero
// mantissa stays 0 whatever its exponent.
TEST_P(TextValue, OverflowGivesInfinityAndUnderflowZero) {
  expect_values({
      {"1E4933", infinity},
      {"-1E4933", -infinity},
      {"1E-5000", 0},
      {"1E999999999999999999999999", infinity},
      {"1E-999999999999999999999999", 0},
      {"0E999999999999999999999999", 0},
  });
  EXPECT_TRUE(std::signbit(value_of("-1E-5000")));
}

TEST_P(TextValue, LongDigitRunsStillGiveTheRightValue) {
  const std::string many_exponent_digits(3000, '9');
  expect_values({
      {"1E" + many_exponent_digits, infinity},
      {"1E-" + many_exponent_digits, 0},
  });
  // The zeros are long enough to reach the 5000-place cut-offs, which must weigh the leading digit
  // together with the exponent. In point_then_one the 1 is at place -5001, and the exponent 5001
  // brings it back to units.
  const std::string many_zeros(5000, '0');
  const std::string point_then_one = "0." + many_zeros + "1E5001";
  const std::string one_then_zeros = "1" + many_zeros + "E-5000";
  const std::string long_and_small = "1" + many_zeros + "E-9000";
  expect_values({
      {"1" + many_zeros, infinity},
      {point_then_one, 1},
      {one_then_zeros, 1},
      {long_and_small, 0x9.c3d73864f3805cp-13291L},
      {many_zeros + "42", 42},
      {"4.2" + many_zeros + "1", 0x8.666666666666666p-1L},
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

TEST_P(TextValue, HalfwayGoesToTheEvenNeighbourAndAnyDigitBeyondDecides) {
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
    // The odd number is 2s + 1, and times 2^(power - 1) that is (s + 1/2) * 2^power, exactly
    // halfway. For significand 6 it is 13 half units, or 6.5.
    const std::string tie = exact_decimal(odd, c.power - 1);
    std::string below = tie; // ends in 1 to 9
    below.back() = static_cast<char>(below.back() - 1);
    // Without a point in the text, further digits would multiply the value by 10000 instead of
    // nudging it, so the point has to come along.
    const std::string above = tie + (tie.find('.') == std::string::npos ? ".0001" : "0001");
    const Real lower = std::ldexp(static_cast<Real>(c.significand), c.power);
    // The addition is exact even for the largest significand, where it gives 2^64; with power
    // 16320 the result is 2^16384, which ldexp turns into infinity.
    const Real upper = std::ldexp(static_cast<Real>(c.significand) + 1, c.power);
    const Real even = c.significand % 2 == 0 ? lower : upper;
    EXPECT_EQ(value_of(tie), even) << c.significand << " * 2^" << c.power;
    EXPECT_EQ(value_of(below), lower) << c.significand << " * 2^" << c.power;
    EXPECT_EQ(value_of(above), upper) << c.significand << " * 2^" << c.power;
  }
}

// Numbers of every shape, near the ends of the format and in the middle, read both ways on a
// host that has both.
TEST(TextValueRoundings, AgreeOnGeneratedNumbers) {
  if (!extended_hardware_built)
    GTEST_SKIP() << "long double is not the 80-bit extended format on this host";
  // The seed is fixed and numbers are drawn with % rather than a library distribution, whose
  // results may differ between implementations, so a failing text comes up again on each run.
  std::mt19937_64 random(20260101);
  const std::vector<std::pair<int, int>> exponent_ranges = {
      {-4975, -4930}, {-30, 30}, {4910, 4940}, {-400, 400}};
  for (int round = 0; round < 5000; ++round) {
    std::string text = random() % 4 == 0 ? "-" : "";
    // Up to 30 digits fit the fixed buffer of the hardware conversion, which takes at most 40.
    // Every tenth round may go to 200 to reach the allocated string as well.
    const auto digit_count = static_cast<int>(1 + random() % (round % 10 == 0 ? 200 : 30));
    // When this equals digit_count, the loop never meets it and the text has no point.
    const auto point_at = static_cast<int>(random() % static_cast<unsigned>(digit_count + 1));
    for (int digit = 0; digit < digit_count; ++digit) {
      if (digit == point_at)
        text += '.';
      // Runs of 0 and 9 make values that lie close to a rounding boundary.
      const auto kind = random() % 4;
      text += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + random() % 10);
    }
    const auto &[least, greatest] = exponent_ranges[random() % exponent_ranges.size()];
    text +=
        'E' + std::to_string(
                  least + static_cast<int>(random() % static_cast<unsigned>(greatest - least + 1)));
    const Real hardware = text_value(text, Rounding::extended_hardware);
    const Real integer = text_value(text, Rounding::integer_arithmetic);
    ASSERT_TRUE(hardware == integer && std::signbit(hardware) == std::signbit(integer))
        << "[" << text << "]";
  }
}

TEST(FloorValue, RoundsDown) {
  EXPECT_EQ(floor_value(7.9L), 7);
  EXPECT_EQ(floor_value(-0.5L), -1);
  EXPECT_EQ(floor_value(4), 4);
  EXPECT_EQ(floor_value(30000.0L / 7), 4285);
}

// The label table's share of the reference budget is the whole quotient for every label count,
// however wide the host's Real is.
TEST(FloorValue, OfTheBudgetShareIsTheWholeQuotient) {
  // A quotient that isn't whole lies at least 1/32767 below the next whole number, far more than a
  // Real's rounding error at this size, so it can't round up to it.
  constexpr int budget = 30000;
  for (int count = 1; count <= 32767; ++count)
    ASSERT_EQ(floor_value(static_cast<Real>(budget) / count), budget / count) << count;
}

TEST(RoundToInteger, GoesToTheNearestAndTiesToEven) {
  // 32767.4 and -32768.5 lie outside the Integer range yet succeed, because the range is checked
  // after rounding.
  const std::vector<std::pair<Real, int>> cases = {
      {0.5L, 0},           {1.5L, 2},           {2.5L, 2},  {3.5L, 4},  {-0.5L, 0},
      {-1.5L, -2},         {-2.5L, -2},         {0.49L, 0}, {0.51L, 1}, {32767.4L, 32767},
      {-32768.5L, -32768}, {-32767.5L, -32768}, {12, 12},
  };
  for (const auto &[value, expected] : cases)
    EXPECT_EQ(round_to_integer(value), expected) << value;
}

TEST(RoundToInteger, ReadsFieldValues) {
  EXPECT_EQ(round_to_integer(text_value(" 0.5")), 0);
  EXPECT_EQ(round_to_integer(text_value(" 1.5")), 2);
  EXPECT_EQ(round_to_integer(text_value(" 2.5")), 2);
  EXPECT_EQ(round_to_integer(text_value("-0")), 0);
  EXPECT_EQ(failure_raised_by([] { round_to_integer(text_value("9E99")); }), 6);
}

// 32767.5 is a tie whose even neighbour, 32768, is out of range. A NaN fails every comparison, so
// it is caught only because the range check is written as a negated "within range".
TEST(RoundToInteger, OutsideTheIntegerRangeFailsWith6) {
  for (const Real value : {32767.5L, 32768.0L, -32768.6L, -32769.0L, infinity, -infinity,
                           std::numeric_limits<Real>::quiet_NaN()})
    EXPECT_EQ(failure_raised_by([value] { round_to_integer(value); }), 6) << value;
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
