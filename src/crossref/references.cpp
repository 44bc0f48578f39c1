#include "crossref/references.h"

#include "crossref/label_table.h"
#include "crossref/matcher/matcher.h"
#include "files/line_files.h"
#include "listing/listing_map.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace morvane {

namespace {

// Where the reference pass raises its failures.
enum Position : int {
  more_labels_than_entries = 750,
};

// The names to look for, name k being entry k + 1's: empty where the name can never be found
// (the matcher reports no empty name). An empty name stands in every search text; its entries
// are kept apart.
struct FindableNames {
  std::vector<std::string_view> names;
  std::vector<int> entries_of_empty_name;
};

FindableNames findable_names(int label_count) {
  FindableNames findable;
  findable.names.reserve(static_cast<std::size_t>(label_count));
  for (int entry = 1; entry <= label_count; ++entry) {
    const std::string_view name = label_table.label_name[entry_index(entry)];
    if (name.empty())
      findable.entries_of_empty_name.push_back(entry);
    findable.names.push_back(can_be_found(name) ? name : std::string_view());
  }
  return findable;
}

// The first position from `from` on that holds 0 in entry `entry`'s references, or
// refs_per_label + 1 when there is none.
int first_free_position(int entry, int from) {
  int j = from;
  while (j <= label_table.refs_per_label && reference_line(entry, j) != 0)
    ++j;
  return j;
}

// The positions before an entry's first free one are all in use, and the pass only ever fills
// positions, so the search for a free one can go on from where the last one ended. Per entry
// from 1: its first free position, refs_per_label + 1 when the list is full.
std::vector<int> find_first_free(int label_count) {
  std::vector<int> first_free(static_cast<std::size_t>(label_count));
  for (int entry = 1; entry <= label_count; ++entry)
    first_free[entry_index(entry)] = first_free_position(entry, 1);
  return first_free;
}

// Stores `line_number` in the first free position of entry `entry`'s references, or drops it
// when the list is full; the search starts at the entry's first free position. Inline: a line
// of short names finds a dozen (workload 4: 1-2% of its time in the calls).
[[gnu::always_inline]] inline void add_reference_after(std::vector<int> &first_free, int entry,
                                                       Integer line_number) {
  int &j = first_free[entry_index(entry)];
  j = first_free_position(entry, j);
  if (j > label_table.refs_per_label)
    return;
  reference_line(entry, j) = line_number;
  // The position is in use now, unless the line's number rounded to 0, which leaves it free.
  j += line_number != 0 ? 1 : 0;
}

// What the pass keeps from line to line: the names and their matcher, built once, and the
// buffers each line reuses.
struct ReferencePass {
  FindableNames findable;
  NameMatcher matcher;
  std::vector<int> first_free;
  NameSearch search;
  Text search_text;
};

void start_pass(ReferencePass &pass, int label_count) {
  pass.findable = findable_names(label_count);
  pass.matcher = build_matcher(pass.findable.names);
  pass.first_free = find_first_free(label_count);
  pass.search = start_search(pass.matcher);
}

// A line adds one reference to every entry whose name its search text holds.
void record_line(ReferencePass &pass, std::string_view line, Integer line_number) {
  build_search_text(line, pass.search_text);
  find_names(pass.matcher, pass.search_text, pass.search);
  for (const int name : found_names(pass.search)) {
    const int entry = name + 1;
    add_reference_after(pass.first_free, entry, line_number);
  }
  for (const int entry : pass.findable.entries_of_empty_name)
    add_reference_after(pass.first_free, entry, line_number);
}

} // namespace

bool can_be_found(std::string_view name) {
  return std::all_of(
      name.begin(), name.end(),
      [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return upper_case_byte(code) == code;
      });
}

void build_search_text(std::string_view line, Text &search_text) {
  const std::string_view source = part_from(line, source_start);
  const std::string_view before_comment = source.substr(0, source.find(comment_mark));
  const std::string_view words = trim_leading_blanks(before_comment);
  const std::string_view rest = words.substr(first_word_of(words).size());
  // Upper-cased as it is copied: one pass over the bytes, not two (workload 1: 34.75 M
  // instructions a run before, 34.47 M after).
  search_text.resize(rest.size() + 1);
  put_upper_case(rest, search_text.data());
  search_text.back() = blank;
}

void collect_references() {
  open_listing();
  if (scanner.label_count > label_table.capacity)
    raise_failure(failure::index_out_of_range, more_labels_than_entries);
  ReferencePass pass;
  start_pass(pass, scanner.label_count);
  scanner.summary_position = 0;
  const CheckedInput listing = checked_input(listing_file);
  MapReading map_reading = start_map_reading(listing, listing_map.numbered_lines);
  while (!summary_reached(scanner)) {
    go_to_next_mapped_line(map_reading, listing);
    const std::string_view line = read_checked_line(listing);
    // The marker is looked for only where the summary line may stand (workload 6: 28.54 M
    // instructions a run before, 28.20 M after).
    scanner.summary_position = may_be_summary_line(map_reading) ? find_summary(line) : 0;
    const LineNumber number = read_line_number(line);
    if (!number.is_numbered)
      continue;
    record_line(pass, line, number.value);
  }
  close_all();
}

} // namespace morvane
