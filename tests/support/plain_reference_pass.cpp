#include "support/plain_reference_pass.h"

#include "crossref/label_table.h"
#include "files/line_files.h"
#include "listing/scanner.h"
#include "text/numbers.h"

#include <cstddef>

namespace morvane::plain {

// The added ";" and blank make both searches succeed on any line. "START NOP" becomes "START NOP
// ", and the cut at the first blank, position 6, leaves " NOP ".
Text search_text_of(std::string_view line) {
  const Text source = upper_case(part_from(line, source_start));
  const Text with_end = join_texts(source, ";");
  const Text before_comment(left_part(with_end, find_text(1, with_end, ";") - 1));
  const Text words = join_texts(trim_leading_blanks(before_comment), " ");
  return Text(part_from(words, find_text(1, words, " ")));
}

void collect_references() {
  open_input(listing_name, listing_file);
  scanner.summary_position = 0;
  while (!summary_reached(scanner)) {
    const Text line(read_line(listing_file));
    scanner.summary_position = static_cast<Integer>(find_text(1, line, summary_marker));
    const Real number_value = text_value(part_of(line, number_field_start, number_field_width));
    if (!above_zero(number_value))
      continue;
    const Integer n = round_to_integer(number_value);
    const Text search_text = search_text_of(line);
    for (int i = 1; i <= scanner.label_count; ++i) {
      const std::string_view name = label_table.label_name[entry_index(i)];
      if (find_text(1, search_text, name) != 0)
        add_reference(i, n);
    }
  }
  close_all();
}

void add_reference(int entry, Integer line_number) {
  for (int j = 1; j <= label_table.refs_per_label; ++j) {
    if (reference_line(entry, j) == 0) {
      reference_line(entry, j) = line_number;
      return;
    }
  }
}

} // namespace morvane::plain
