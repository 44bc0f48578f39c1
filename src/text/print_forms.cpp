#include "text/print_forms.h"

#include <cstddef>

namespace morvane {

namespace {

// The decimal digits of `magnitude` with no leading zeros ("0" for zero).
Text decimal_digits(int magnitude) {
  Text reversed;
  do {
    reversed.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude > 0);
  return Text(reversed.rbegin(), reversed.rend());
}

// A negative value is written with its "-" in front, which takes a place like a digit.
Text signed_digits(Integer value) {
  const int whole = value;
  if (whole < 0) {
    return "-" + decimal_digits(-whole);
  }
  return decimal_digits(whole);
}

} // namespace

Text print_form(Integer value) {
  const int whole = value;
  const char sign = whole < 0 ? '-' : blank;
  return sign + decimal_digits(whole < 0 ? -whole : whole) + blank;
}

Text patterned_form(std::string_view pattern, Integer value) {
  const Text digits = signed_digits(value);
  const std::size_t width = pattern.size();
  if (digits.size() > width) {
    return "%" + digits;
  }
  return Text(width - digits.size(), blank) + digits;
}

} // namespace morvane
