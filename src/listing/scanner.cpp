#include "listing/scanner.h"

#include "files/line_files.h"
#include "listing/listing_map.h"
#include "listing/mnemonics.h"
#include "listing/renumber.h"

#include <algorithm>

namespace morvane {

ScannerValues scanner;
Text listing_name;

void reset_listing() {
  scanner = ScannerValues{};
  listing_name.clear();
  listing_map = ListingMap{};
  numbers_before_renumbering.clear();
}

namespace {

// Where the listing scanner raises its failures.
enum Position : int {
  out_of_order_overflow = 501,
  label_count_overflow = 502,
  listing_not_the_renumbered_one = 503,
};

// The source text from character 24, without its leading blanks; empty for a comment line.
std::string_view source_of(std::string_view line) {
  const std::string_view source = trim_leading_blanks(part_from(line, source_start));
  if (!source.empty() && source.front() == comment_mark)
    return {};
  return source;
}

// Splits the source at its first blank as if one blank were appended to it: the first word
// before that blank, the rest after it, ending in the appended blank unless it is empty.
void split_source(std::string_view source, ScannerValues &values) {
  const std::size_t first_blank = first_word_of(source).size();
  if (first_blank == source.size()) {
    values.first_word.assign(source);
    values.rest_text.clear();
    return;
  }
  values.first_word.assign(source.substr(0, first_blank));
  values.rest_text.assign(source.substr(first_blank + 1));
  values.rest_text.push_back(blank);
}

// A number equal to the highest so far counts as out of order.
void note_line_number(ScannerValues &values) {
  if (values.highest_line_number < values.line_number) {
    values.highest_line_number = values.line_number;
    return;
  }
  values.out_of_order_count = count_up(values.out_of_order_count, out_of_order_overflow);
}

// The digits of a field of blanks and then digits up to its end; false for any other field.
// Four digits at most, so the value fits an Integer.
bool read_plain_field(std::string_view field, Integer &value) {
  static_assert(number_field_width <= 4);
  std::size_t at = 0;
  while (at < field.size() && field[at] == blank)
    ++at;
  int digits = 0;
  for (; at < field.size(); ++at) {
    const char c = field[at];
    if (c < '0' || c > '9')
      return false;
    digits = digits * 10 + (c - '0');
  }
  value = static_cast<Integer>(digits);
  return true;
}

} // namespace

LineNumber read_number_field(std::string_view line) {
  const std::string_view field = number_field(line);
  if (Integer plain = 0; read_plain_field(field, plain))
    return {plain > 0, plain};
  const Real value = text_value(field);
  if (!above_zero(value))
    return {};
  return {true, round_to_integer(value)};
}

bool is_renumbered_line(std::string_view line) {
  return read_renumbering_number(line) != 0;
}

Integer read_renumbering_number(std::string_view line) {
  if (text_length(line) <= number_field_start - 1)
    return 0;
  const std::string_view field = number_field(line);
  // A field of blanks and digits, as the assembler writes it, is its digits, with no Real in
  // between (workload 2: 101.0 M instructions a run before, 97.0 M after).
  if (Integer plain = 0; read_plain_field(field, plain))
    return plain;
  return round_to_integer(text_value(field));
}

namespace {

// A line over 18 characters: the marker looked for, the number field read, and a numbered
// line's number, first word and rest taken. Out of line, so that a shorter line passes through
// `scan_listing_line` with no registers saved.
[[gnu::noinline]] void scan_long_line(std::string_view line, ScannerValues &values,
                                      KeptTexts kept) {
  values.summary_position = find_summary(line);
  const LineNumber number = read_number_field(line);
  if (!number.is_numbered) {
    values.rest_text.clear();
    return;
  }
  values.line_number = number.value;
  values.is_numbered = true;
  note_line_number(values);
  const std::string_view source = source_of(line);
  const std::string_view first_word = first_word_of(source);
  const bool is_label = !first_word.empty() && !is_mnemonic(first_word);
  if (kept == KeptTexts::numbered_lines || (kept == KeptTexts::label_lines && is_label))
    split_source(source, values);
  if (!is_label)
    return;
  values.label_count = count_up(values.label_count, label_count_overflow);
  values.is_label = true;
}

} // namespace

// A line of 18 characters or fewer has no number field: only the marker is looked for, and in
// most such lines it does not fit (workload 3-10: 242.8 M instructions a run before, 218.5 M
// after).
void scan_listing_line(std::string_view line, ScannerValues &values, KeptTexts kept) {
  values.is_label = false;
  values.is_numbered = false;
  if (line.size() <= static_cast<std::size_t>(number_field_start - 1)) {
    values.rest_text.clear();
    values.summary_position = find_summary(line);
    return;
  }
  scan_long_line(line, values, kept);
}

void open_listing() {
  open_input(listing_name, listing_file);
  if (scanner.listing_renumbered &&
      input_status(listing_file).identity != scanner.renumbered_listing)
    raise_failure(failure::index_out_of_range, listing_not_the_renumbered_one);
}

// The texts of the other lines are never read: not making them saves 2% of the instructions of
// a run on workload 1 (43.8 M to 42.7 M).
void read_listing_line(CheckedInput listing) {
  scanner.is_label = false;
  scan_listing_line(read_checked_line(listing), scanner, KeptTexts::label_lines);
}

void read_counted_line(CheckedInput listing) {
  scanner.is_label = false;
  scan_listing_line(read_checked_line(listing), scanner, KeptTexts::none);
}

} // namespace morvane
