#include "text/print_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morvane {

namespace {

// The digits of a value, with its "-" in front when it is negative, built from the back of a
// buffer long enough for any Integer: no text is made until the form is complete.
struct Digits {
  std::array<char, 8> buffer;
  std::size_t first = buffer.size();

  std::string_view text() const { return {buffer.data() + first, buffer.size() - first}; }
};

// The decimal digits of `magnitude` with no leading zeros ("0" for zero).
void put_magnitude(Digits &digits, unsigned magnitude) {
  do {
    digits.buffer[--digits.first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
}

unsigned magnitude_of(int whole) {
  return static_cast<unsigned>(whole < 0 ? -whole : whole);
}

// A negative value is written with its "-" in front, which takes a place like a digit.
Digits signed_digits(Integer value) {
  const int whole = value;
  Digits digits;
  put_magnitude(digits, magnitude_of(whole));
  if (whole < 0) {
    digits.buffer[--digits.first] = '-';
  }
  return digits;
}

} // namespace

// The digits and a blank behind them.
Text print_form(Integer value) {
  const int whole = value;
  Digits digits;
  put_magnitude(digits, magnitude_of(whole));
  digits.buffer[--digits.first] = whole < 0 ? '-' : blank;
  const std::string_view text = digits.text();
  Text form(text.size() + 1, blank);
  std::copy(text.begin(), text.end(), form.begin());
  return form;
}

// The form is made at its final length, blanks or a "%" in front, and the digits copied in.
Text patterned_form(std::string_view pattern, Integer value) {
  const Digits digits = signed_digits(value);
  const std::string_view text = digits.text();
  const std::size_t width = pattern.size();
  Text form = text.size() > width ? Text(text.size() + 1, '%') : Text(width, blank);
  std::copy(text.begin(), text.end(), form.end() - static_cast<std::ptrdiff_t>(text.size()));
  return form;
}

} // namespace morvane
