#include "text/print_forms.h"

#include <cstddef>

namespace morvane {

// The digits are put in front of the blank that ends the form.
FormBuffer print_form_buffer(Integer value) {
  const int whole = value;
  FormBuffer digits;
  digits.buffer[--digits.first] = blank;
  form_detail::put_magnitude(digits, form_detail::magnitude_of(whole));
  digits.buffer[--digits.first] = whole < 0 ? '-' : blank;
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
