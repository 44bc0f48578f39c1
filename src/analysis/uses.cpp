#include "analysis/uses.h"

#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "crossref/matcher.h"
#include "crossref/references.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <algorithm>
#include <array>

namespace morvane {

namespace {

constexpr std::array<std::string_view, 9> use_kind_names = {
    "call", "jump", "conditional", "write", "read", "address", "data", "expression", "other"};

// The renumbering writes a number from 10,000 on as "%" and five digits in characters 19 to 24,
// which moves the rest of the line two places right; no later pass reads such a line as
// numbered.
constexpr int first_number_past_report = 10000;
constexpr std::size_t past_report_field_width = 6;
constexpr std::size_t past_report_shift = past_report_field_width - number_field_width;
constexpr auto number_field_offset = static_cast<std::size_t>(number_field_start - 1);

// How the analysis takes a line: as the passes read it, or as a line the renumbering numbered
// past 9,999.
enum class LineForm { unnumbered, numbered, past_report };

struct ListingLine {
  std::string_view text;
  std::uint32_t index = 0;
  LineForm form = LineForm::unnumbered;
  Integer number = 0;
};

// A reading of the listing from its first line through the summary line.
struct ListingWalk {
  CheckedInput listing{};
  bool renumbered = false;
  bool summary_read = false;
  std::uint32_t lines_read = 0;
  int last_number = 0; // of the last line numbered 1 or more, past 9,999 too
};

ListingWalk start_walk() {
  open_listing();
  return {checked_input(listing_file), scanner.listing_renumbered};
}

// Whether `line` holds "%" and the five digits of `number` in characters 19 to 24.
bool holds_past_report_number(std::string_view line, int number) {
  if (number < first_number_past_report || line.size() < number_field_offset + 6 ||
      line[number_field_offset] != '%')
    return false;
  int value = 0;
  for (std::size_t at = number_field_offset + 1; at < number_field_offset + 6; ++at) {
    const char digit = line[at];
    if (digit < '0' || digit > '9')
      return false;
    value = value * 10 + (digit - '0');
  }
  return value == number;
}

// Reads the next line into `line`; false once the summary line has been read. A line past 9,999
// is one whose "%" number follows the last number read, in a listing the run renumbered: a line
// that held such a field before and was copied as read does not follow line 9,999.
bool next_line(ListingWalk &walk, ListingLine &line) {
  if (walk.summary_read)
    return false;
  line.text = read_checked_line(walk.listing);
  line.index = walk.lines_read++;
  walk.summary_read = find_summary(line.text) >= summary_threshold;
  const LineNumber number = read_line_number(line.text);
  line.form = number.is_numbered ? LineForm::numbered : LineForm::unnumbered;
  line.number = number.value;
  if (number.is_numbered && number.value > 0)
    walk.last_number = number.value;
  if (!number.is_numbered && walk.renumbered && !walk.summary_read &&
      holds_past_report_number(line.text, walk.last_number + 1)) {
    line.form = LineForm::past_report;
    line.number = static_cast<Integer>(++walk.last_number);
  }
  return true;
}

// A line past 9,999 as the passes would read it had its number fitted in four characters: the
// source back at character 24.
Text as_fitted(std::string_view line) {
  Text fitted(line.substr(0, number_field_offset));
  fitted += "   1";
  fitted += line.substr(number_field_offset + past_report_field_width);
  return fitted;
}

// The label decision of the definition pass, on a line as the passes read it.
bool scan_label(std::string_view line, ScannerValues &values) {
  scan_listing_line(line, values, KeptTexts::label_lines);
  return values.is_label;
}

// The label table's entries, each with the line that defines it, and the labels of the lines
// past 9,999 after them.
std::vector<AnalysedLabel> find_labels() {
  const int entries = std::min<int>(scanner.label_count, label_table.capacity);
  std::vector<AnalysedLabel> labels(static_cast<std::size_t>(std::max(entries, 0)));
  for (int entry = 1; entry <= entries; ++entry) {
    AnalysedLabel &label = labels[entry_index(entry)];
    label.name = label_table.label_name[entry_index(entry)];
    label.kind = label_table.label_kind[entry_index(entry)];
    label.line_number = label_table.definition_line[entry_index(entry)];
    label.in_report = true;
  }
  try {
    ListingWalk walk = start_walk();
    ScannerValues values;
    int label_lines = 0;
    for (ListingLine line; next_line(walk, line);) {
      if (line.form == LineForm::numbered && scan_label(line.text, values) &&
          ++label_lines <= entries)
        labels[entry_index(label_lines)].line_index = line.index;
      if (line.form != LineForm::past_report || !scan_label(as_fitted(line.text), values))
        continue;
      labels.push_back(
          {values.first_word, classify_label(values.rest_text), line.index, line.number, false});
    }
  } catch (const RunTimeFailure &) {
    // The labels up to the line the passes fail on, as they would be.
  }
  close_all_quietly();
  return labels;
}

// A name holding a byte that upper-casing changes never stands in an upper-cased text.
bool can_be_found(std::string_view name) {
  return std::all_of(
      name.begin(), name.end(),
      [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return upper_case_byte(code) == code;
      });
}

// What the search for uses keeps from line to line.
struct UsesSearch {
  std::vector<std::string_view> names; // name k is entry k + 1's; empty when it cannot be found
  NameMatcher matcher;
  NameSearch search;
  Text search_text;
  int report_entries = 0;
  // Per entry of the label table, the position of its references the next use should be at.
  std::vector<int> next_reference;
};

// Gives each label the first entry of its name: the entries in the order of their names, and
// each run of one name led by its first.
void find_name_entries(std::vector<AnalysedLabel> &labels) {
  std::vector<std::uint32_t> order(labels.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    order[k] = static_cast<std::uint32_t>(k);
  std::stable_sort(order.begin(), order.end(), [&labels](std::uint32_t a, std::uint32_t b) {
    return labels[a].name < labels[b].name;
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    const bool leads = k == 0 || labels[order[k]].name != labels[order[k - 1]].name;
    labels[order[k]].name_entry = leads ? order[k] + 1 : labels[order[k - 1]].name_entry;
  }
}

// The matcher looks for each name once, as its first entry's.
UsesSearch start_search(const std::vector<AnalysedLabel> &labels) {
  UsesSearch uses;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const AnalysedLabel &label = labels[k];
    const bool searched = label.name_entry == k + 1 && can_be_found(label.name);
    uses.names.push_back(searched ? std::string_view(label.name) : "");
    uses.report_entries += label.in_report ? 1 : 0;
  }
  uses.matcher = build_matcher(uses.names);
  uses.search = start_search(uses.matcher);
  uses.next_reference.assign(static_cast<std::size_t>(uses.report_entries), 1);
  return uses;
}

// Whether the report lists line `number` for `entry`: the reference its pass stored next.
bool is_reported(UsesSearch &uses, int entry, Integer number) {
  if (entry > uses.report_entries || number == 0)
    return false;
  int &next = uses.next_reference[entry_index(entry)];
  if (next > label_table.refs_per_label || reference_line(entry, next) != number)
    return false;
  ++next;
  return true;
}

// The byte of `line` where its search text starts: the search text ends where the comment starts,
// or with the line, and then one blank more.
std::size_t search_text_start(std::string_view line, std::string_view search_text) {
  const std::size_t comment = line.find(comment_mark, static_cast<std::size_t>(source_start - 1));
  const std::size_t end = comment == std::string_view::npos ? line.size() : comment;
  return end - (search_text.size() - 1);
}

bool touches_name_byte(std::string_view text, std::size_t at, std::size_t length) {
  return (at > 0 && is_name_byte(text[at - 1])) ||
         (at + length < text.size() && is_name_byte(text[at + length]));
}

// Every use on `line`, a numbered line or one past 9,999, by column and then by length.
void add_line_uses(UsesSearch &uses, const ListingLine &line, std::vector<Use> &found) {
  const bool past_report = line.form == LineForm::past_report;
  const Text fitted = past_report ? as_fitted(line.text) : Text();
  const std::string_view searched = past_report ? std::string_view(fitted) : line.text;
  build_search_text(searched, uses.search_text);
  const std::string_view text = uses.search_text;
  const std::size_t start =
      search_text_start(searched, text) + (past_report ? past_report_shift : 0);
  find_names(uses.matcher, text, uses.search);
  const std::size_t first = found.size();
  for (const int name_index : found_names(uses.search)) {
    const int entry = name_index + 1;
    const std::string_view name = uses.names[static_cast<std::size_t>(name_index)];
    const bool in_report = !past_report && is_reported(uses, entry, line.number);
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + name.size()))
      found.push_back({line.index, static_cast<std::uint32_t>(entry),
                       static_cast<std::uint16_t>(start + at),
                       static_cast<std::uint16_t>(name.size()), UseKind::other,
                       !touches_name_byte(text, at, name.size()), in_report});
  }
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
            [](const Use &a, const Use &b) {
              return a.column != b.column ? a.column < b.column : a.length < b.length;
            });
}

std::vector<Use> find_label_uses(const std::vector<AnalysedLabel> &labels) {
  std::vector<Use> found;
  UsesSearch uses = start_search(labels);
  try {
    ListingWalk walk = start_walk();
    for (ListingLine line; next_line(walk, line);)
      if (line.form != LineForm::unnumbered)
        add_line_uses(uses, line, found);
  } catch (const RunTimeFailure &) {
    // The uses up to the line the passes fail on, as they would be.
  }
  close_all_quietly();
  return found;
}

} // namespace

std::string_view use_kind_name(UseKind kind) {
  return use_kind_names[static_cast<std::size_t>(kind)];
}

bool is_name_byte(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte == '?' || byte == '@' || byte == '$';
}

UsesTable find_uses() {
  UsesTable table;
  table.labels = find_labels();
  find_name_entries(table.labels);
  table.uses = find_label_uses(table.labels);
  return table;
}

} // namespace morvane
