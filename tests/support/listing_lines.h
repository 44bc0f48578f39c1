#pragma once

// Listing lines as the assembler writes them, for every test that builds a listing.

#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// Characters 1 to 18 as the assembler fills them: address and code bytes, never read.
inline constexpr std::string_view code_columns = "0012 8B C3        ";
static_assert(code_columns.size() == 18);

// A listing line: `code` in characters 1 to 18, `field` right-aligned in characters 19 to 22 (a
// longer field as it stands), then, when there is a source, a blank and `source` from
// character 24.
inline std::string listing_line(std::string_view field, std::string_view source,
                                std::string_view code = code_columns) {
  std::string line(code);
  line.resize(code_columns.size(), ' ');
  line.append(field.size() < 4 ? 4 - field.size() : 0, ' ');
  line.append(field);
  if (source.empty())
    return line;
  line.push_back(' ');
  line.append(source);
  return line;
}

// A listing line numbered `number`.
inline std::string listing_line(int number, std::string_view source,
                                std::string_view code = code_columns) {
  return listing_line(std::to_string(number), source, code);
}

// The assembler's summary line, without a line end.
inline const std::string summary_with_warnings = "    0 Warning(s)   0 Error(s) detected";

// The summary line as the last line of a listing, CR LF included.
inline std::string summary_line() {
  return summary_with_warnings + "\r\n";
}

// Lines joined with CR LF after each.
inline std::string crlf_lines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\r\n";
  return text;
}

} // namespace morvane::testing
