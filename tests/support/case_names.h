#pragma once

// Names for the cases of a test table, so that every parameterised test reads as its case does
// and is named the same on every build.

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

namespace morvane::testing {

// `what` as a test name: every character other than a letter or digit becomes "_".
inline std::string test_name(std::string_view what) {
  std::string name(what);
  for (char &c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0)
      c = '_';
  return name;
}

// The name generator of a table whose cases say what they are in `what`.
struct NameFromWhat {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
    return test_name(info.param.what);
  }
};

// A table's case as GoogleTest prints it in a failure's message: its `what`, not its bytes.
// GoogleTest finds a PrintTo by argument-dependent lookup, so a test file brings this one in
// beside its cases with `using testing::PrintTo;`.
template <typename Case>
requires requires(const Case &c) {
  std::string_view(c.what);
}
void PrintTo(const Case &c, std::ostream *out) {
  *out << c.what;
}

} // namespace morvane::testing
