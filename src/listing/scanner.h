#pragma once

// The listing scanner: the listing line format, and the line reader with its label decision.
//
// Characters 19 to 22 of a line are its number field, the source text starts at character 24,
// and the summary line is the first one holding "Error(s) detected" at position 3 or later.

#include "files/host_files.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "text/numbers.h"
#include "text/text_ops.h"

namespace morvane {

inline constexpr std::string_view summary_marker = "Error(s) detected";
inline constexpr int summary_threshold = 3; // a marker found before this position ends nothing
inline constexpr int number_field_start = 19;
inline constexpr int number_field_width = 4;
inline constexpr int source_start = 24;
inline constexpr char comment_mark = ';'; // the comment runs from it to the end of the line

// What the listing scanner leaves about the line just read, and the counters of the counting
// pass. Reset with the rest before a run (`reset_listing`).
struct ScannerValues {
  // Where the summary marker stands in the line just read, 0 when absent. Each pass that reads
  // the listing sets it to 0 before its first line and from every line, and reads it through
  // `summary_reached` to stop after the summary line.
  Integer summary_position = 0;
  // The number of the last numbered line: set by the scanner, read by the definition pass as
  // the defining line of a label.
  Integer line_number = 0;
  // The highest number so far: set to 0 by the counting pass, then kept by the scanner to tell
  // a number that did not rise.
  Integer highest_line_number = 0;
  // Numbered lines whose number did not rise: set to 0 and counted by the counting pass, read
  // by the driver to decide on renumbering.
  Integer out_of_order_count = 0;
  // Label lines, with one job after another in a run:
  // - the counting pass sets it to 0 and counts; the driver writes it on the console and ends
  //   the run when it is 0;
  // - after a renumbering the driver sets it to the larger of that count and the recount's;
  // - the label table is sized from it (`create_label_table`);
  // - the definition pass sets it to 0 and counts again, each count the entry of the label just
  //   read;
  // - from then on it is the number of entries in use, read by the reference pass and the
  //   report.
  Integer label_count = 0;
  // Whether the line just read is a label line: set by the scanner, read by the definition pass.
  bool is_label = false;
  // Whether the line just read is a numbered line: set by the scanner, read by the counting pass
  // to map the lines a later pass reads.
  bool is_numbered = false;
  // The first word and the rest of a numbered line's source, as `scan_listing_line` splits it:
  // set by the scanner, read by the definition pass for a label line's name and kind.
  Text first_word;
  Text rest_text;
  // The file the renumbering put in place of the listing: set by the renumbering, checked by
  // `open_listing` in every pass after it, so that none reads a file put at the listing's name
  // since.
  bool listing_renumbered = false;
  FileIdentity renumbered_listing;
};

// The listing scanner's values: set by `read_listing_line` and the passes named beside each.
extern ScannerValues scanner;

// Path of the listing file: set by the driver from the command line, opened by every pass
// that reads the listing.
extern Text listing_name;

// The listing's reset for a new run: `scanner`, `listing_name` and `listing_map` as before any.
void reset_listing();

// Opens `listing_name` as the listing file; after a renumbering only the file it put in place:
// another file at that name fails with 9.
void open_listing();

// Whether the line scanned last is the summary line, the last line any pass reads: its marker
// stands at position 3 or later.
inline bool summary_reached(const ScannerValues &values) {
  return values.summary_position >= summary_threshold;
}

// Characters 19 to 22 of `line`. Inline: every pass takes it from every line.
inline std::string_view number_field(std::string_view line) {
  constexpr auto field_offset = static_cast<std::size_t>(number_field_start - 1);
  if (line.size() <= field_offset)
    return {};
  return line.substr(field_offset, number_field_width);
}

// What the number field makes of a line for every pass but the renumbering: a numbered line when
// the field's value is above 0, whose number is that value rounded to an Integer.
struct LineNumber {
  bool is_numbered = false;
  Integer value = 0;
};

// The number field of a line over 18 characters, as `read_line_number` reads it.
LineNumber read_number_field(std::string_view line);

// The number field of `line` as every pass reads it: its `text_value`, and for a value above 0
// that value through `round_to_integer` (failure 6 when it does not fit). A field of blanks and
// digits alone, as the assembler writes it, is read as its digits, with no Real in between.
// Inline: a line of 18 characters or fewer has no number field, and most unnumbered lines are
// that short.
inline LineNumber read_line_number(std::string_view line) {
  if (line.size() <= static_cast<std::size_t>(number_field_start - 1))
    return {};
  return read_number_field(line);
}

// Whether the renumbering gives `line` a new number: a line over 18 characters whose number
// field's `text_value` rounds to an Integer other than 0 (failure 6 when it does not fit). The
// renumbering keeps this rule of its own, wider than `read_line_number`'s: a field below -0.5
// counts too, so a label line the counting pass skipped as unnumbered is numbered once
// renumbered, and the driver counts the labels again after a renumbering.
bool is_renumbered_line(std::string_view line);

// The number the renumbering reads in `line`: its number field's `text_value` rounded to an
// Integer (failure 6 when it does not fit); 0 for a line of 18 characters or fewer, or one it
// copies as read. `is_renumbered_line` is whether it is not 0.
Integer read_renumbering_number(std::string_view line);

// The position of the summary marker in `line`, 0 when it is absent. Inline: most lines are
// shorter than the marker and need no search. The "(" of the marker is rare in a listing, so the
// search goes from one "(" to the next and looks for the whole marker around each; only a "("
// with room for the marker around it.
inline Integer find_summary(std::string_view line) {
  if (line.size() < summary_marker.size())
    return 0;
  constexpr std::size_t bracket = summary_marker.find('(');
  const std::string_view brackets =
      line.substr(0, line.size() - summary_marker.size() + bracket + 1);
  for (std::size_t at = brackets.find('(', bracket); at != std::string_view::npos;
       at = brackets.find('(', at + 1)) {
    const std::size_t start = at - bracket;
    if (line.substr(start, summary_marker.size()) == summary_marker)
      return static_cast<Integer>(start + 1);
  }
  return 0;
}

// The lines whose first word and rest the scanner keeps in `first_word` and `rest_text`: a pass
// that reads neither, or only a label line's, has no text made for the other lines.
enum class KeptTexts { numbered_lines, label_lines, none };

// Sets `values` for `line`, a line of the listing without its line end, as the scanner leaves
// them after reading it; `first_word` and `rest_text` only for the lines `kept` names.
void scan_listing_line(std::string_view line, ScannerValues &values,
                       KeptTexts kept = KeptTexts::numbered_lines);

// Reads the next line of the listing, checked once by its pass, and scans it into `scanner`,
// keeping the first word and rest of a label line alone.
void read_listing_line(CheckedInput listing);

// Reads the next line of the listing, checked once by its pass, and scans it into `scanner`,
// keeping no first word or rest.
void read_counted_line(CheckedInput listing);

} // namespace morvane
