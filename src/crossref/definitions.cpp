#include "crossref/definitions.h"

#include "crossref/label_table.h"
#include "files/line_files.h"
#include "listing/listing_map.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <algorithm>
#include <cstddef>

namespace morvane {

namespace {

// Where the definition pass raises its failures.
enum Position : int {
  more_labels_than_counted = 720,
};

// The second word of a label line: the rest text without its leading blanks, up to its first
// blank. Still in the letters as written; the kind tests compare it in capitals.
std::string_view second_word(std::string_view rest_text) {
  return first_word_of(trim_leading_blanks(rest_text));
}

// Whether `word`, in capitals, holds `part` (written in capitals) anywhere. Compared byte by
// byte so that no upper-cased copy is made for every label.
bool holds_in_capitals(std::string_view word, std::string_view part) {
  if (part.size() > word.size())
    return false;
  for (std::size_t start = 0; start + part.size() <= word.size(); ++start) {
    std::size_t matched = 0;
    while (matched < part.size() &&
           upper_case_byte(static_cast<unsigned char>(word[start + matched])) ==
               static_cast<unsigned char>(part[matched]))
      ++matched;
    if (matched == part.size())
      return true;
  }
  return false;
}

} // namespace

std::string_view classify_label(std::string_view rest_text) {
  const std::string_view kind_word = second_word(rest_text);
  if (kind_word.empty())
    return {};
  if (holds_in_capitals(kind_word, "DB") || holds_in_capitals(kind_word, "DW"))
    return data_kind;
  if (holds_in_capitals(kind_word, "PROC"))
    return procedure_kind;
  if (holds_in_capitals(kind_word, "EQU"))
    return equate_kind;
  return code_kind;
}

void collect_definitions() {
  open_listing();
  scanner.label_count = 0;
  label_table.entries_in_use = 0;
  scanner.summary_position = 0;
  // Counted afresh, as the counting pass counts them: a renumbered listing starts over from 1.
  scanner.out_of_order_count = 0;
  scanner.highest_line_number = 0;
  const CheckedInput listing = checked_input(listing_file);
  // Only label lines: the numbers of the others, counted again here, are read by no later pass.
  MapReading map_reading = start_map_reading(listing, listing_map.label_lines);
  while (!summary_reached(scanner)) {
    go_to_next_mapped_line(map_reading, listing);
    read_listing_line(listing);
    if (!scanner.is_label)
      continue;
    // The table was sized by the counting pass; more labels now means the listing changed.
    const int entry = scanner.label_count;
    if (entry > label_table.capacity)
      raise_failure(failure::index_out_of_range, more_labels_than_counted);
    const std::size_t index = entry_index(entry);
    label_table.label_name[index] = scanner.first_word;
    label_table.definition_line[index] = scanner.line_number;
    label_table.label_kind[index] = classify_label(scanner.rest_text);
    label_table.entries_in_use = entry;
  }
  close_all();
}

} // namespace morvane
