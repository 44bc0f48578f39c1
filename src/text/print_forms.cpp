#include "text/print_forms.h"

#include <array>
#include <cstddef>

namespace morvane {

namespace {

// "00", "01", ... "99": two digits for one division.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

void put_pair(FormBuffer &digits, unsigned below_hundred) {
  digits.buffer[--digits.first] = digit_pairs[2 * below_hundred + 1];
  digits.buffer[--digits.first] = digit_pairs[2 * below_hundred];
}

// The decimal digits of `magnitude` with no leading zeros ("0" for zero), two at a time.
void put_magnitude(FormBuffer &digits, unsigned magnitude) {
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
void put_signed(FormBuffer &digits, Integer value) {
  const int whole = value;
  put_magnitude(digits, magnitude_of(whole));
  if (whole < 0)
    digits.buffer[--digits.first] = '-';
}

} // namespace

// The digits are put in front of the blank that ends the form.
FormBuffer print_form_buffer(Integer value) {
  const int whole = value;
  FormBuffer digits;
  digits.buffer[--digits.first] = blank;
  put_magnitude(digits, magnitude_of(whole));
  digits.buffer[--digits.first] = whole < 0 ? '-' : blank;
  return digits;
}

// The usual narrow forms take their blanks from the blank buffer in front of the digits; a
// wider one keeps its blanks as a count.
FormBuffer patterned_form_buffer(std::string_view pattern, Integer value) {
  FormBuffer digits;
  digits.buffer.fill(blank);
  put_signed(digits, value);
  const std::size_t width = pattern.size();
  const std::size_t length = digits.buffer.size() - digits.first;
  if (length > width) {
    digits.buffer[--digits.first] = '%';
    return digits;
  }
  if (width <= digits.buffer.size()) {
    digits.first = digits.buffer.size() - width;
    return digits;
  }
  digits.leading_blanks = width - length;
  return digits;
}

Text print_form(Integer value) {
  return Text(print_form_buffer(value).text());
}

Text patterned_form(std::string_view pattern, Integer value) {
  const FormBuffer form = patterned_form_buffer(pattern, value);
  Text text(form.leading_blanks, blank);
  text += form.text();
  return text;
}

} // namespace morvane
