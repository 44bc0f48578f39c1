#pragma once

// The lines of the listing the analysis looks at, read once: every numbered line up to the
// summary line, which the reference pass searches, and in a renumbered listing the lines past
// 9,999 too, which the renumbering writes with "%" and five digits and no pass reads as numbered.
// Each is kept as the passes read it; a line past 9,999 as they would read it had its number
// fitted in four characters, the source back at character 24.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

// A line past 9,999 holds two bytes more before its source than it is kept with.
inline constexpr std::size_t past_report_shift = 2;

struct SearchedLine {
  std::uint32_t index = 0; // among every line of the file, from 0, as the passes read them
  Integer number = 0;      // as the passes read it; past 9,999 the number after the "%"
  bool past_report = false;
  bool is_summary = false;
  std::uint32_t start = 0; // of its bytes in `SearchedLines::bytes`
  std::uint32_t length = 0;
};

struct SearchedLines {
  Text bytes; // the lines kept, one after another
  std::vector<SearchedLine> lines;
  // The lines read, through the summary line or up to the line the passes fail on.
  std::uint32_t line_count = 0;
};

// The bytes of `line`, kept in `lines`.
inline std::string_view text_of(const SearchedLines &lines, const SearchedLine &line) {
  return std::string_view(lines.bytes).substr(line.start, line.length);
}

// Reads the last run's listing (`listing_name`; after a renumbering, only the file it put in
// place) through its summary line, or up to the line on which the passes fail.
SearchedLines read_searched_lines();

} // namespace morvane
