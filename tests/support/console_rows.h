#pragma once

// Console transcripts as this host writes them.

#include "text/host_console.h"

#include <string>
#include <string_view>

namespace morvane::testing {

// `text` with each "\n" as the host ends a console row.
inline std::string console_rows(std::string_view text) {
  std::string ended;
  for (const char c : text) {
    if (c == '\n')
      ended += console_row_end;
    else
      ended += c;
  }
  return ended;
}

} // namespace morvane::testing
