#pragma once

// Listing lines as the assembler writes them, for the tests of the passes that read a listing.

#include <string>
#include <string_view>

namespace morvane::testing {

// Characters 1 to 18 as the assembler fills them: address and code bytes, never read.
inline constexpr std::string_view code_columns = "0012 8B C3        ";
static_assert(code_columns.size() == 18);

// A listing line with `field` right-aligned in characters 19 to 22 (a longer field as it
// stands), a blank, and `source` from character 24.
inline std::string line_with_field(std::string_view field, std::string_view source) {
  std::string line(code_columns);
  line.append(field.size() < 4 ? 4 - field.size() : 0, ' ');
  line.append(field);
  line.push_back(' ');
  line.append(source);
  return line;
}

// The assembler's summary line with its warning count, without a line end.
inline const std::string summary_with_warnings = "    0 Warning(s)   0 Error(s) detected";

} // namespace morvane::testing
