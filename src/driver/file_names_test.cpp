#include "driver/file_names.h"

#include "listing/scanner.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

Text tail_of(const std::vector<const char *> &arguments) {
  return command_tail_from(arguments);
}

TEST(CommandTailFrom, JoinsArgumentsWithOneBlankBetweenThem) {
  const struct {
    const char *name;
    std::vector<const char *> arguments;
    const char *tail;
  } cases[] = {
      {"no_arguments", {}, ""},
      {"one_word", {"foo"}, "foo"},
      {"two_words", {"foo", "bar"}, "foo bar"},
      {"blanks_inside_an_argument_kept", {"  foo ", "bar"}, "  foo  bar"},
      {"one_empty_argument", {""}, ""},
      {"empty_arguments_still_separated", {"", "foo", ""}, " foo "},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tail_of(c.arguments), c.tail) << c.name;
}

TEST(DeriveFileNames, CutsTheUpperCasedTailBeforeItsFirstDot) {
  const struct {
    const char *name;
    const char *tail;
    const char *listing;
    const char *report;
  } cases[] = {
      {"plain", "foo", "FOO.LST", "FOO.REF"},
      {"extension_dropped", "foo.asm", "FOO.LST", "FOO.REF"},
      {"dot_in_a_directory_cuts_there", "c:\\my.dir\\foo", "C:\\MY.LST", "C:\\MY.REF"},
      {"leading_dot_leaves_no_stem", "..\\src\\foo", ".LST", ".REF"},
      {"trailing_blank_kept", "foo ", "FOO .LST", "FOO .REF"},
      {"second_word_kept", "foo bar", "FOO BAR.LST", "FOO BAR.REF"},
      {"directory_kept", "src/prog", "SRC/PROG.LST", "SRC/PROG.REF"},
      {"empty", "", ".LST", ".REF"},
  };
  for (const auto &c : cases) {
    driver_values.command_tail = c.tail;
    derive_file_names();
    EXPECT_EQ(listing_name, c.listing) << c.name;
    EXPECT_EQ(report_name, c.report) << c.name;
  }
  driver_values = DriverValues{};
}

} // namespace
} // namespace morvane
