#include "crossref/references.h"

#include "crossref/label_table.h"
#include "crossref/matcher.h"
#include "listing/reader.h"
#include "text/failure.h"
#include "text/line_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace morvane {

namespace {

// Where the reference pass raises its failures.
enum Position : int {
  more_labels_than_entries = 750,
};

constexpr char comment_mark = ';';

// A name holding a byte that upper-casing changes never stands in an upper-cased text.
bool can_be_found(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return upper_case_byte(code) == code;
  });
}

// The label names that can be found, each once, with the entries that carry it in entry order:
// name g is carried by entries `entries[first_entry[g]]` up to `entries[first_entry[g + 1]]`.
// An empty name stands in every search text; its entries are kept apart.
struct NameGroups {
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> first_entry;
  std::vector<int> entries;
  std::vector<int> entries_of_empty_name;
};

NameGroups group_names(int label_count) {
  std::vector<int> by_name;
  NameGroups groups;
  for (int entry = 1; entry <= label_count; ++entry) {
    const std::string_view name = label_table.label_name[static_cast<std::size_t>(entry - 1)];
    if (name.empty()) {
      groups.entries_of_empty_name.push_back(entry);
      continue;
    }
    if (can_be_found(name)) {
      by_name.push_back(entry);
    }
  }
  const auto name_of = [](int entry) -> std::string_view {
    return label_table.label_name[static_cast<std::size_t>(entry - 1)];
  };
  // Stable, so the entries of one name stay in entry order.
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&name_of](int a, int b) { return name_of(a) < name_of(b); });
  groups.entries = std::move(by_name);
  for (std::size_t k = 0; k < groups.entries.size(); ++k) {
    const std::string_view name = name_of(groups.entries[k]);
    if (groups.names.empty() || groups.names.back() != name) {
      groups.names.push_back(name);
      groups.first_entry.push_back(static_cast<std::uint32_t>(k));
    }
  }
  groups.first_entry.push_back(static_cast<std::uint32_t>(groups.entries.size()));
  return groups;
}

// The positions before an entry's first free one are all in use, and the pass only ever fills
// positions, so the search for a free one can go on from where the last one ended. Per entry
// from 1: its first free position, refs_per_label + 1 when the list is full.
std::vector<int> find_first_free(int label_count) {
  std::vector<int> first_free(static_cast<std::size_t>(label_count));
  for (int entry = 1; entry <= label_count; ++entry) {
    int j = 1;
    while (j <= label_table.refs_per_label && reference_line(entry, j) != 0) {
      ++j;
    }
    first_free[static_cast<std::size_t>(entry - 1)] = j;
  }
  return first_free;
}

// As add_reference, starting at the entry's first free position.
void add_reference_after(std::vector<int> &first_free, int entry, Integer line_number) {
  int &j = first_free[static_cast<std::size_t>(entry - 1)];
  while (j <= label_table.refs_per_label && reference_line(entry, j) != 0) {
    ++j;
  }
  if (j > label_table.refs_per_label) {
    return;
  }
  reference_line(entry, j) = line_number;
}

// Stamps tell the lines apart for the matcher; when they run out every name is unstamped.
std::uint32_t next_stamp(std::uint32_t stamp, std::vector<std::uint32_t> &stamps) {
  ++stamp;
  if (stamp != 0) {
    return stamp;
  }
  std::fill(stamps.begin(), stamps.end(), 0U);
  return 1;
}

} // namespace

void build_search_text(std::string_view line, Text &search_text) {
  const std::string_view source = part_from(line, source_start);
  const std::string_view before_comment = source.substr(0, source.find(comment_mark));
  const std::string_view words = trim_leading_blanks(before_comment);
  const std::size_t first_blank = words.find(blank);
  search_text.clear();
  if (first_blank != std::string_view::npos) {
    search_text.append(words.substr(first_blank));
  }
  search_text.push_back(blank);
  for (char &byte : search_text) {
    byte = static_cast<char>(upper_case_byte(static_cast<unsigned char>(byte)));
  }
}

void collect_references() {
  open_input(listing_name, listing_file);
  const int label_count = scanner.label_count;
  if (label_count > label_table.capacity) {
    raise_failure(failure::index_out_of_range, more_labels_than_entries);
  }
  const NameGroups groups = group_names(label_count);
  const NameMatcher matcher = build_matcher(groups.names);
  std::vector<int> first_free = find_first_free(label_count);
  std::vector<std::uint32_t> stamps(groups.names.size(), 0U);
  std::uint32_t stamp = 0;
  std::vector<int> found;
  Text search_text;

  scanner.summary_position = 0;
  while (scanner.summary_position < summary_threshold) {
    const Text &line = read_line(listing_file);
    scanner.summary_position = find_summary(line);
    const Real number_value = text_value(number_field(line));
    if (!(number_value > 0)) {
      continue;
    }
    const Integer line_number = round_to_integer(number_value);
    build_search_text(line, search_text);
    stamp = next_stamp(stamp, stamps);
    found.clear();
    find_names(matcher, search_text, stamp, stamps, found);
    for (const int name : found) {
      const auto group = static_cast<std::size_t>(name);
      for (std::uint32_t k = groups.first_entry[group]; k < groups.first_entry[group + 1]; ++k) {
        add_reference_after(first_free, groups.entries[k], line_number);
      }
    }
    for (const int entry : groups.entries_of_empty_name) {
      add_reference_after(first_free, entry, line_number);
    }
  }
  close_all();
}

void add_reference(int entry, Integer line_number) {
  for (int j = 1; j <= label_table.refs_per_label; ++j) {
    Integer &position = reference_line(entry, j);
    if (position == 0) {
      position = line_number;
      return;
    }
  }
}

} // namespace morvane
