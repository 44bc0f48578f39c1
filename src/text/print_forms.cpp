#include "text/print_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morvane {

namespace {

// The digits of a value, with its "-" in front when it is negative, built from the back of a
// buffer long enough for any Integer: no text is made until the form is complete.
struct Digits {
  std::array<char, 16> buffer; // room for the narrow patterns' blanks too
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

// The digits are put in front of the blank that ends the form.
Text print_form(Integer value) {
  const int whole = value;
  Digits digits;
  digits.buffer[--digits.first] = blank;
  put_magnitude(digits, magnitude_of(whole));
  digits.buffer[--digits.first] = whole < 0 ? '-' : blank;
  return Text(digits.text());
}

// The usual narrow forms are made in front of the digits in their buffer, so that the text is
// made once, from the finished form.
Text patterned_form(std::string_view pattern, Integer value) {
  Digits digits = signed_digits(value);
  const std::size_t width = pattern.size();
  const std::size_t length = digits.buffer.size() - digits.first;
  if (length > width) {
    digits.buffer[--digits.first] = '%';
    return Text(digits.text());
  }
  if (width <= digits.buffer.size()) {
    const std::size_t form_first = digits.buffer.size() - width;
    std::fill(digits.buffer.begin() + static_cast<std::ptrdiff_t>(form_first),
              digits.buffer.begin() + static_cast<std::ptrdiff_t>(digits.first), blank);
    digits.first = form_first;
    return Text(digits.text());
  }
  Text form(width, blank);
  const std::string_view text = digits.text();
  std::copy(text.begin(), text.end(), form.end() - static_cast<std::ptrdiff_t>(text.size()));
  return form;
}

} // namespace morvane
