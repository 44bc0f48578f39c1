#include "text/print_forms.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace morvane {
namespace {

struct FormCase {
  const char *what;
  Integer value;
  std::string_view expected;
};

const FormCase form_cases[] = {
    {"zero", 0, " 0 "},
    {"two digits", 12, " 12 "},
    {"three digits", 100, " 100 "},
    {"largest integer", 32767, " 32767 "},
    {"negative digit", -5, "-5 "},
    {"smallest integer", -32768, "-32768 "},
    {"one", 1, " 1 "},
    {"negative two digits", -10, "-10 "},
};

class PrintFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(PrintFormTest, IsSignPlaceDigitsAndOneBlank) {
  EXPECT_EQ(print_form(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, PrintFormTest, ::testing::ValuesIn(form_cases),
                         testing::NameFromWhat{});

struct PatternCase {
  const char *what;
  std::string pattern;
  Integer value;
  std::string expected;
};

const PatternCase pattern_cases[] = {
    {"one in five places", "#####", 1, "    1"},
    {"seven in five places", "#####", 7, "    7"},
    {"three digits in five places", "#####", 123, "  123"},
    {"five digits fill five places", "#####", 10000, "10000"},
    {"largest integer in five places", "#####", 32767, "32767"},
    {"zero in five places", "#####", 0, "    0"},
    {"four digits fill four places", "####", 9999, "9999"},
    {"five digits pass four places", "####", 10000, "%10000"},
    {"zero in four places", "####", 0, "   0"},
    {"two digits pass one place", "#", 10, "%10"},
    {"empty pattern", "", 5, "%5"},
    // Patterns wider than the form of any number, on either side of sixteen places.
    {"fifteen places", std::string(15, '#'), 5, std::string(14, ' ') + "5"},
    {"sixteen places", std::string(16, '#'), 5, std::string(15, ' ') + "5"},
    {"seventeen places", std::string(17, '#'), -12, std::string(14, ' ') + "-12"},
    {"forty places", std::string(40, '#'), 32767, std::string(35, ' ') + "32767"},
};

class PatternedFormTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternedFormTest, RightAlignsOrWritesPercentAndAllDigits) {
  EXPECT_EQ(patterned_form(GetParam().pattern, GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternedFormTest, ::testing::ValuesIn(pattern_cases),
                         testing::NameFromWhat{});

// -1234 fills five places exactly; -32768 needs six and gets the percent sign.
TEST(PatternedForm, NegativeValueCountsItsMinusAsADigit) {
  EXPECT_EQ(patterned_form("#####", -5), "   -5");
  EXPECT_EQ(patterned_form("#####", -1234), "-1234");
  EXPECT_EQ(patterned_form("#####", -32768), "%-32768");
}

} // namespace
} // namespace morvane
