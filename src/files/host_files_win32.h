#pragma once

// What the Windows host's file layer shows of itself to the rest of the Windows host code and
// to its own tests.

#include "text/text_ops.h"

#include <string>
#include <string_view>

namespace morvane {

// Paths as long as this or longer go to the host in the long form.
inline constexpr std::size_t longest_plain_path = 260;

// The long form ("\\?\" in front) of the whole path `full`, "\\?\UNC\" for a network
// path; a path already in that form stays as it is.
std::wstring long_path_form(const std::wstring &full);

// The failure number for the host error `error` (a GetLastError value).
int failure_number_of_error(unsigned long error);

// The UTF-16 form of the UTF-8 `bytes`; false, `wide` empty, when they are no UTF-8.
bool utf8_to_wide(std::string_view bytes, std::wstring &wide);

// The UTF-8 form of `wide`; false, `bytes` empty, when it holds a lone surrogate.
bool wide_to_utf8(std::wstring_view wide, Text &bytes);

} // namespace morvane
