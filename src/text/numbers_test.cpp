#include "text/numbers.h"

#include "support/failures.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {
namespace {

using testing::failure_from;
using testing::failure_raised_by;

constexpr Real infinity = std::numeric_limits<Real>::infinity();

struct ValueCase {
  std::string_view text;
  Real expected;
};

void expect_values(const std::vector<ValueCase> &cases) {
  for (const ValueCase &c : cases) {
    EXPECT_EQ(text_value(c.text), c.expected) << "[" << c.text << "]";
  }
}

TEST(TextValue, ReadsTheNumberAtTheFront) {
  expect_values({
      {"12", 12},    {"  12", 12}, {"12  ", 12},  {"1 2", 1},   {"0012", 12}, {"+7", 7},
      {"-7", -7},    {"- 7", 0},   {"1.5", 1.5},  {".5", 0.5},  {"5.", 5},    {"1.2.3", 1.2L},
      {"1E3", 1000}, {"2D2", 200}, {"5e-1", 0.5}, {"1E", 1},    {"12AB", 12}, {"A12", 0},
      {"%123", 0},   {"&H1F", 31}, {"&17", 15},   {"&B101", 5}, {"", 0},
  });
}

TEST(TextValue, ReadsFourCharacterNumberFields) {
  expect_values({
      {"  12", 12},
      {"12 3", 12},
      {"   0", 0},
      {"    ", 0},
      {"-  1", 0},
      {" 0.5", 0.5},
      {"&H10", 16},
      {"9E99", 9E99L},
  });
}

TEST(TextValue, SkipsOnlyBlanksTabsAndLineFeedsInFront) {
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

TEST(TextValue, TakesOneSignAndOnePoint) {
  expect_values({
      {"+-7", 0},
      {"--7", 0},
      {"-+7", 0},
      {"-.5", -0.5},
      {".", 0},
      {"-", 0},
      {"+", 0},
      {"..5", 0},
      {"1..5", 1},
      {"12.34", 12.34L},
      {"-12.5x", -12.5},
      {"0.0", 0},
      {"00.50", 0.5},
  });
}

TEST(TextValue, ReadsTheExponentBehindItsLetter) {
  expect_values({
      {"1.E2", 100},
      {".5E1", 5},
      {"1E+2", 100},
      {"1e2", 100},
      {"1d2", 100},
      {"1D-2", 0.01L},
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
      {"25E-2", 0.25},
  });
}

TEST(TextValue, PrefixedNumbersAreUnsigned16BitTakenAsSigned) {
  expect_values({
      {"&HFFFF", -1}, {"&H8000", -32768}, {"&H7FFF", 32767}, {"&hff", 255},  {"&HfF", 255},
      {"&H10000", 0}, {"&H0000FFFF", -1}, {"&O17", 15},      {"&o17", 15},   {"&Q17", 15},
      {"&q17", 15},   {"&177777", -1},    {"&200000", 0},    {"&18", 1},     {"&B102", 2},
      {"&b11", 3},    {"&", 0},           {"&H", 0},         {"&HG1", 0},    {"&B2", 0},
      {"&X1", 0},     {"-&H1F", 0},       {"+&H1F", 0},      {"  &H10", 16}, {"&H1F.5", 31},
      {"&H1E2", 482}, {"& 1", 0},
  });
}

TEST(TextValue, MinusZeroIsANegativeZero) {
  for (const std::string_view text : {"-0", "-0.0", "-.0", "-0E5", "-00"}) {
    const Real value = text_value(text);
    EXPECT_EQ(value, 0) << text;
    EXPECT_TRUE(std::signbit(value)) << text;
  }
  EXPECT_FALSE(std::signbit(text_value("0")));
  EXPECT_FALSE(std::signbit(text_value("-")));
}

TEST(TextValue, RoundsOnceToTheNearestReal) {
  expect_values({
      {"0.1", 0.1L},
      {"123456789012345678", 123456789012345678.0L},
      {"3.14159265358979323846264338327950288419716939937510",
       3.14159265358979323846264338327950288419716939937510L},
      {"1.18973149535723176502E4932", std::numeric_limits<Real>::max()},
      {"3.64519953188247460253E-4951", std::numeric_limits<Real>::denorm_min()},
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

TEST(TextValue, OverflowGivesInfinityAndUnderflowZero) {
  expect_values({
      {"1E4933", infinity},
      {"-1E4933", -infinity},
      {"1E-5000", 0},
      {"1E999999999999999999999999", infinity},
      {"1E-999999999999999999999999", 0},
      {"0E999999999999999999999999", 0},
  });
  EXPECT_TRUE(std::signbit(text_value("-1E-5000")));
}

TEST(TextValue, LongDigitRunsStillGiveTheRightValue) {
  const std::string many_exponent_digits(3000, '9');
  expect_values({
      {"1E" + many_exponent_digits, infinity},
      {"1E-" + many_exponent_digits, 0},
  });
  const std::string many_zeros(5000, '0');
  const std::string point_then_one = "0." + many_zeros + "1E5001";
  const std::string one_then_zeros = "1" + many_zeros + "E-5000";
  const std::string long_and_small = "1" + many_zeros + "E-9000";
  expect_values({
      {"1" + many_zeros, infinity},
      {point_then_one, 1},
      {one_then_zeros, 1},
      {long_and_small, 1E-4000L},
      {many_zeros + "42", 42},
      {"4.2" + many_zeros + "1", 4.2L},
  });
}

TEST(FloorValue, RoundsDown) {
  EXPECT_EQ(floor_value(7.9L), 7);
  EXPECT_EQ(floor_value(-0.5L), -1);
  EXPECT_EQ(floor_value(4), 4);
  EXPECT_EQ(floor_value(30000.0L / 7), 4285);
}

TEST(RoundToInteger, GoesToTheNearestAndTiesToEven) {
  const std::vector<std::pair<Real, int>> cases = {
      {0.5L, 0},           {1.5L, 2},           {2.5L, 2},  {3.5L, 4},  {-0.5L, 0},
      {-1.5L, -2},         {-2.5L, -2},         {0.49L, 0}, {0.51L, 1}, {32767.4L, 32767},
      {-32768.5L, -32768}, {-32767.5L, -32768}, {12, 12},
  };
  for (const auto &[value, expected] : cases) {
    EXPECT_EQ(round_to_integer(value), expected) << value;
  }
}

TEST(RoundToInteger, ReadsFieldValues) {
  EXPECT_EQ(round_to_integer(text_value(" 0.5")), 0);
  EXPECT_EQ(round_to_integer(text_value(" 1.5")), 2);
  EXPECT_EQ(round_to_integer(text_value(" 2.5")), 2);
  EXPECT_EQ(round_to_integer(text_value("-0")), 0);
  EXPECT_EQ(failure_raised_by([] { round_to_integer(text_value("9E99")); }), 6);
}

TEST(RoundToInteger, OutsideTheIntegerRangeFailsWith6) {
  for (const Real value : {32767.5L, 32768.0L, -32768.6L, -32769.0L, infinity, -infinity,
                           std::numeric_limits<Real>::quiet_NaN()}) {
    EXPECT_EQ(failure_raised_by([value] { round_to_integer(value); }), 6) << value;
  }
}

TEST(CountUp, AddsOneAndFailsPast32767AtTheGivenPosition) {
  EXPECT_EQ(count_up(0, 701), 1);
  EXPECT_EQ(count_up(32766, 701), 32767);
  EXPECT_EQ(count_up(-32768, 701), -32767);
  const RunTimeFailure raised = failure_from([] { count_up(32767, 742); });
  EXPECT_EQ(raised.failure_number, 6);
  EXPECT_EQ(raised.failure_position, 742);
}

} // namespace
} // namespace morvane
