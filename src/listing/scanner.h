#pragma once

// The listing line format and the line reader with its label decision.
//
// Characters 19 to 22 of a line are its number field, the source text starts at character 24,
// and the summary line is the first one holding "Error(s) detected" at position 3 or later.

#include "text/numbers.h"
#include "text/text_ops.h"

namespace morvane {

inline constexpr std::string_view summary_marker = "Error(s) detected";
inline constexpr int summary_threshold = 3; // a marker found before this position ends nothing
inline constexpr int number_field_start = 19;
inline constexpr int number_field_width = 4;
inline constexpr int source_start = 24;
inline constexpr int listing_file = 1;
inline constexpr char comment_mark = ';'; // the comment runs from it to the end of the line

// What the reader leaves about the line just read, and the counters of the counting pass.
struct ScannerValues {
  Integer summary_position = 0;
  Integer line_number = 0;
  Integer highest_line_number = 0;
  Integer out_of_order_count = 0;
  Integer label_count = 0;
  bool is_label = false;
  Text first_word;
  Text rest_text;
};

extern ScannerValues scanner;

// Path of the listing file, as derived from the command line.
extern Text listing_name;

// Characters 19 to 22 of `line`. Inline: every pass takes it from every line.
inline std::string_view number_field(std::string_view line) {
  constexpr auto field_offset = static_cast<std::size_t>(number_field_start - 1);
  if (line.size() <= field_offset)
    return {};
  return line.substr(field_offset, number_field_width);
}

// What the number field makes of a line: a numbered line when the field's value is above 0,
// whose number is that value rounded to an Integer.
struct LineNumber {
  bool is_numbered = false;
  Integer value = 0;
};

// The number field of `line` as every pass reads it: its `text_value`, and for a value above 0
// that value through `round_to_integer` (failure 6 when it does not fit). A field of blanks and
// digits alone, as the assembler writes it, is read as its digits, with no Real in between.
LineNumber read_line_number(std::string_view line);

// The position of the summary marker in `line`, 0 when it is absent.
Integer find_summary(std::string_view line);

// Sets `values` for `line`, a line of the listing without its line end, as the reader leaves
// them after reading it.
void scan_listing_line(std::string_view line, ScannerValues &values);

// Reads the next line of the listing (file 1) and scans it into `scanner`.
void read_listing_line();

} // namespace morvane
