#pragma once

// The forms in which numbers are printed, on the console and in files.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace morvane {

// A number's form built at the back of a fixed buffer, for a writer that copies it at once: no
// text is made. A form wider than the buffer is `leading_blanks` blanks and then `text()`.
struct FormBuffer {
  std::array<char, 16> buffer; // room for any Integer and the narrow patterns' blanks
  std::size_t first = buffer.size();
  std::size_t leading_blanks = 0;

  std::string_view text() const { return {buffer.data() + first, buffer.size() - first}; }
};

// The print form of `value`, as `print_form` gives it.
FormBuffer print_form_buffer(Integer value);

// The patterned form of `value`, as `patterned_form` gives it.
FormBuffer patterned_form_buffer(std::string_view pattern, Integer value);

// Sign place (blank or "-"), the digits, one blank: 12 gives " 12 ".
Text print_form(Integer value);

// The digits right-aligned in as many places as `pattern` has characters ("#####"), or "%" and
// all the digits when they do not fit.
Text patterned_form(std::string_view pattern, Integer value);

} // namespace morvane
