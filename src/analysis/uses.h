#pragma once

// The uses table: every place where a label's name stands on a line the reference pass searches,
// as plain values, for the page to link each name on a line to its label.
//
// How the page gets it: after the run, the page's module calls `morvane_find_uses`
// (analysis_exports.h), which reads the listing the run left (renumbered, when it was) once more
// with the run's label table, and keeps the table; `morvane_uses` then gives the uses as rows of
// bytes laid out as `Use` below, and `morvane_analysed_labels_json` the labels they name.

#include "listing/instruction_forms.h"
#include "text/numbers.h"
#include "text/text_ops.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

// One occurrence of a label's name in a line's search text (the source in capitals after the
// first word, before the comment). A name given to several entries has one use at each place,
// naming the first of them: the report lists the same lines under each (`name_entry`).
// Occurrences of one name on a line do not overlap: each is looked for after the one before it.
//
// | bytes | field      |
// |-------|------------|
// | 0-3   | line_index |
// | 4-7   | entry      |
// | 8-9   | column     |
// | 10-11 | length     |
// | 12    | kind       |
// | 13    | whole      |
// | 14    | in_report  |
// | 15    | 0          |
//
// Little-endian on every host the page runs on.
struct Use {
  std::uint32_t line_index = 0; // 0-based among every line of the file, as the passes read them
  std::uint32_t entry = 0;      // 1-based in the labels of `UsesTable`, the name's first
  std::uint16_t column = 0;     // 0-based byte of the whole line where the name starts
  std::uint16_t length = 0;     // the name's bytes
  UseKind kind = UseKind::other;
  bool whole = false;     // the name stands as a word: no name character before or after it
  bool in_report = false; // the report lists this line under the name's entries
  std::uint8_t unused = 0;
};
static_assert(sizeof(Use) == 16 && offsetof(Use, entry) == 4 && offsetof(Use, column) == 8 &&
              offsetof(Use, kind) == 12 && offsetof(Use, in_report) == 14);

// A label as the analysis knows it: every label line up to the summary line, those the report
// leaves out included.
struct AnalysedLabel {
  Text name;
  std::string_view kind;        // the label table's kind text, "Data " and so on, or empty
  std::uint32_t line_index = 0; // of the defining line, as `Use::line_index`
  Integer line_number = 0;      // as the report gives it; past 9,999 the number after the "%"
  bool in_report = false;       // one of the label table's entries
  bool ends_procedure = false;  // its line is NAME ENDP
  bool stands_alone = false;    // nothing but blanks and a comment follows it on its line
  std::uint32_t name_entry = 0; // the first entry of this name, which its uses name
};

// What a line holds for the flow of the code.
enum class LineCode : std::uint8_t {
  none,        // no instruction of the 8086 or 8087
  instruction, // one that the next line's follows
  flow_end,    // a jump or return: the next line's is not run after it
};

struct AnalysedLine {
  std::uint32_t index = 0; // as `Use::line_index`
  Integer number = 0;      // as the passes read it; past 9,999 the number after the "%"
  LineCode code = LineCode::none;
  // Its number before the renumbering, or as it stands when the run did not renumber it (0 for
  // a line numbered 0), and the included part it stands in.
  Integer original_number = 0;
  std::uint32_t part = 0;
};

// A part of the listing: the main listing, or one that the assembler numbered from 1 again.
struct IncludedPart {
  Text name;                    // the file the INCLUDE line before it names; empty for none
  std::uint32_t first_line = 0; // the index of its first line
  std::uint32_t parent = 0;     // the part it stands in; the main listing's is itself
};

// The labels and their uses in one listing.
struct UsesTable {
  // Entry n at index n - 1: the label table's entries 1 to `label_count` first, in their order,
  // then the labels of the lines past 9,999 in a renumbered listing, in listing order.
  std::vector<AnalysedLabel> labels;
  // In listing order; on one line by column, then the shorter name first.
  std::vector<Use> uses;
  // The lines read, through the summary line or up to the line the passes fail on.
  std::uint32_t line_count = 0;
  // The lines that can hold a label, a use or code: every line the reference pass searches and
  // those past 9,999, in listing order; no other line holds any.
  std::vector<AnalysedLine> lines;
  // Part 0 is the main listing; the others in the order of their first lines.
  std::vector<IncludedPart> parts;
};

// The place in `table.lines` of the line `line_index`, or of the first one after it.
std::size_t line_position(const UsesTable &table, std::uint32_t line_index);

// The index of `number` (from 1) in a table of things numbered from 1: labels, procedures, units.
constexpr std::size_t index_of(std::uint32_t number) {
  return static_cast<std::size_t>(number - 1);
}

// A label's kind as the exports write it: the label table's text without its trailing blank.
constexpr std::string_view kind_text(std::string_view label_kind) {
  return label_kind.empty() ? label_kind : label_kind.substr(0, label_kind.size() - 1);
}

// The uses of the last run's labels in its listing (`listing_name`, the renumbered one when the
// run renumbered it), from its first line through the summary line. Reads the label table as the
// run left it; a line the passes would fail on ends the table before it.
UsesTable find_uses();

} // namespace morvane
