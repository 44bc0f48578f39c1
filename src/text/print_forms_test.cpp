/*
 * Checks the two text forms of a number: the print form, with a sign place in front and a blank
 * behind, and the patterned form, as wide as its pattern. Tables of values go through print_form
 * and patterned_form, which also exercises the buffer functions they are built on.
 */
#include "text/print_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace morvane {
namespace {

struct FormCase {
  Integer value;
  std::string_view expected;
};

// 100 is the smallest value that takes the two-digit loop: it puts 00 and leaves 1 for the front.
TEST(PrintForm, IsSignPlaceDigitsAndOneBlank) {
  const std::vector<FormCase> cases = {
      {0, " 0 "},  {12, " 12 "},        {100, " 100 "}, {32767, " 32767 "},
      {-5, "-5 "}, {-32768, "-32768 "}, {1, " 1 "},     {-10, "-10 "},
  };
  for (const FormCase &c : cases)
    EXPECT_EQ(print_form(c.value), c.expected) << c.value;
}

struct PatternCase {
  std::string_view pattern;
  Integer value;
  std::string_view expected;
};

// 10000 needs five places, so four give a percent sign and all five digits. An empty pattern has
// no room for any digit.
TEST(PatternedForm, RightAlignsOrWritesPercentAndAllDigits) {
  const std::vector<PatternCase> cases = {
      {"#####", 1, "    1"},
      {"#####", 7, "    7"},
      {"#####", 123, "  123"},
      {"#####", 10000, "10000"},
      {"#####", 32767, "32767"},
      {"#####", 0, "    0"},
      {"####", 9999, "9999"},
      {"####", 10000, "%10000"},
      {"####", 0, "   0"},
      {"#", 10, "%10"},
      {"", 5, "%5"},
  };
  for (const PatternCase &c : cases)
    EXPECT_EQ(patterned_form(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

// Patterns wider than the form of any number, on either side of sixteen places.
TEST(PatternedForm, WidePatternIsBlanksAndTheDigits) {
  // The cases hold views, so these strings must be named and outlive the table.
  const std::string wide_15(15, '#');
  const std::string wide_16(16, '#');
  const std::string wide_17(17, '#');
  const std::string wide_40(40, '#');
  const std::string form_15 = std::string(14, ' ') + "5";
  const std::string form_16 = std::string(15, ' ') + "5";
  // Seventeen places exceed the 16-byte buffer, so the blanks come from the count: 17 less the 3
  // characters of -12 is 14.
  const std::string form_17 = std::string(14, ' ') + "-12";
  const std::string form_40 = std::string(35, ' ') + "32767";
  const std::vector<PatternCase> cases = {
      {wide_15, 5, form_15},
      {wide_16, 5, form_16},
      {wide_17, -12, form_17},
      {wide_40, 32767, form_40},
  };
  for (const PatternCase &c : cases)
    EXPECT_EQ(patterned_form(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

// -1234 fills five places exactly; -32768 needs six and gets the percent sign.
TEST(PatternedForm, NegativeValueCountsItsMinusAsADigit) {
  EXPECT_EQ(patterned_form("#####", -5), "   -5");
  EXPECT_EQ(patterned_form("#####", -1234), "-1234");
  EXPECT_EQ(patterned_form("#####", -32768), "%-32768");
}

} // namespace
} // namespace morvane
