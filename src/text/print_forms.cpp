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

// "00", "01", ... "99": two digits for one division.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

void put_pair(Digits &digits, unsigned below_hundred) {
  digits.buffer[--digits.first] = digit_pairs[2 * below_hundred + 1];
  digits.buffer[--digits.first] = digit_pairs[2 * below_hundred];
}

// The decimal digits of `magnitude` with no leading zeros ("0" for zero), two at a time.
void put_magnitude(Digits &digits, unsigned magnitude) {
  while (magnitude >= 100) {
    put_pair(digits, magnitude % 100);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    put_pair(digits, magnitude);
    return;
  }
  digits.buffer[--digits.first] = static_cast<char>('0' + magnitude);
}

unsigned magnitude_of(int whole) {
  return static_cast<unsigned>(whole < 0 ? -whole : whole);
}

// A negative value is written with its "-" in front, which takes a place like a digit.
Digits signed_digits(Integer value) {
  const int whole = value;
  Digits digits;
  put_magnitude(digits, magnitude_of(whole));
  if (whole < 0)
    digits.buffer[--digits.first] = '-';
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
