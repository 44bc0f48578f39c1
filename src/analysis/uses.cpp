#include "analysis/uses.h"

#include "analysis/included_parts.h"
#include "analysis/searched_lines.h"
#include "analysis/use_kinds.h"
#include "analysis/words.h"
#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "crossref/matcher/matcher.h"
#include "crossref/references.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/renumber.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace morvane {

namespace {

// The label decision of the definition pass, on a line as the passes read it.
bool scan_label(std::string_view line, ScannerValues &values) {
  scan_listing_line(line, values, KeptTexts::label_lines);
  return values.is_label;
}

LineCode line_code_of(const LineInstruction &instruction) {
  const InstructionForm *form = instruction.form;
  if (form == nullptr || !form->is_code)
    return LineCode::none;
  return form->ends_flow ? LineCode::flow_end : LineCode::instruction;
}

// Whether a label line closes a procedure: its second word, in capitals, is ENDP.
bool ends_procedure(std::string_view rest_text) {
  return equal_in_capitals(second_word(rest_text), "ENDP");
}

// Whether nothing but blanks and a comment follows a label on its line.
bool stands_alone(std::string_view rest_text) {
  const std::string_view rest = trim_leading_blanks(rest_text);
  return rest.empty() || rest.front() == comment_mark;
}

// The label table's entries, each with the line that defines it, and the labels of the lines
// past 9,999 after them.
void find_labels(const SearchedLines &lines, UsesTable &table) {
  const int entries = std::min<int>(scanner.label_count, label_table.capacity);
  std::vector<AnalysedLabel> &labels = table.labels;
  labels.resize(static_cast<std::size_t>(std::max(entries, 0)));
  for (int entry = 1; entry <= entries; ++entry) {
    AnalysedLabel &label = labels[entry_index(entry)];
    label.name = label_table.label_name[entry_index(entry)];
    label.kind = label_table.label_kind[entry_index(entry)];
    label.line_number = label_table.definition_line[entry_index(entry)];
    label.in_report = true;
  }
  ScannerValues values;
  int label_lines = 0;
  for (const SearchedLine &line : lines.lines) {
    const std::string_view text = text_of(lines, line);
    if (!scan_label(text, values))
      continue;
    if (line.past_report) {
      labels.push_back({values.first_word, classify_label(values.rest_text), line.index,
                        line.number, false, ends_procedure(values.rest_text),
                        stands_alone(values.rest_text)});
      continue;
    }
    if (++label_lines > entries)
      continue;
    AnalysedLabel &label = labels[entry_index(label_lines)];
    label.line_index = line.index;
    label.ends_procedure = ends_procedure(values.rest_text);
    label.stands_alone = stands_alone(values.rest_text);
  }
}

// A name the matcher looks for, entry k + 1's at index k: its bytes in `UsesSearch::name_bytes`.
struct SearchedName {
  std::uint32_t start = 0;
  std::uint16_t length = 0; // 0 when it cannot be found, or is not the first entry of its name
  bool names_data = false;  // whether the entry is a label of data
};

// What the search for uses keeps from line to line. The names' bytes stand one after another,
// so that the names found on a line are near one another in memory (the 10 MB listing of the
// page's benchmark: 26.0 ms for the uses with the labels' own texts, 23.9 ms with these).
struct UsesSearch {
  Text name_bytes;
  std::vector<SearchedName> names;
  NameMatcher matcher;
  NameSearch search;
  Text search_text;
  LineOperands operands;
  int report_entries = 0;
  // Per entry of the label table, the position of its references the next use should be at.
  std::vector<int> next_reference;
};

// Gives each label the first entry of its name.
void find_name_entries(std::vector<AnalysedLabel> &labels) {
  std::unordered_map<std::string_view, std::uint32_t> first_entries;
  first_entries.reserve(labels.size());
  for (std::size_t k = 0; k < labels.size(); ++k)
    labels[k].name_entry =
        first_entries.try_emplace(labels[k].name, static_cast<std::uint32_t>(k + 1)).first->second;
}

std::string_view name_of(const UsesSearch &uses, const SearchedName &name) {
  return std::string_view(uses.name_bytes).substr(name.start, name.length);
}

// The matcher looks for each name once, as its first entry's.
UsesSearch start_search(const std::vector<AnalysedLabel> &labels) {
  UsesSearch uses;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const AnalysedLabel &label = labels[k];
    const bool searched = label.name_entry == k + 1 && can_be_found(label.name);
    const std::string_view name = searched ? std::string_view(label.name) : "";
    uses.names.push_back({static_cast<std::uint32_t>(uses.name_bytes.size()),
                          static_cast<std::uint16_t>(name.size()), label.kind == data_kind});
    uses.name_bytes += name;
    uses.report_entries += label.in_report ? 1 : 0;
  }
  std::vector<std::string_view> names;
  names.reserve(uses.names.size());
  for (const SearchedName &name : uses.names)
    names.push_back(name_of(uses, name));
  uses.matcher = build_matcher(names);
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

// Every use on `line`, by column and then by length; the line's code.
void add_line_uses(UsesSearch &uses, const SearchedLine &line, std::string_view text,
                   UsesTable &table) {
  build_search_text(text, uses.search_text);
  const std::string_view searched = uses.search_text;
  find_names(uses.matcher, searched, uses.search);
  if (found_names(uses.search).empty()) {
    table.lines.push_back({line.index, line.number, line_code_of(find_line_instruction(text))});
    return;
  }
  read_line_operands(text, uses.operands);
  table.lines.push_back({line.index, line.number, line_code_of(uses.operands.instruction)});
  std::vector<Use> &found = table.uses;
  const std::size_t start = search_text_start(text, searched);
  const std::size_t shift = line.past_report ? past_report_shift : 0;
  const std::size_t first = found.size();
  for (const int name_index : found_names(uses.search)) {
    const SearchedName &searched_name = uses.names[static_cast<std::size_t>(name_index)];
    const std::string_view name = name_of(uses, searched_name);
    const bool in_report = !line.past_report && is_reported(uses, name_index + 1, line.number);
    for (std::size_t at = searched.find(name); at != std::string_view::npos;
         at = searched.find(name, at + name.size()))
      found.push_back({line.index, static_cast<std::uint32_t>(name_index + 1),
                       static_cast<std::uint16_t>(start + shift + at),
                       static_cast<std::uint16_t>(name.size()),
                       find_use_kind(uses.operands, start + at, searched_name.names_data),
                       !touches_name_byte(searched, at, name.size()), in_report});
  }
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
            [](const Use &a, const Use &b) {
              return a.column != b.column ? a.column < b.column : a.length < b.length;
            });
}

void find_label_uses(const SearchedLines &lines, UsesTable &table) {
  UsesSearch uses = start_search(table.labels);
  table.lines.reserve(lines.lines.size());
  for (const SearchedLine &line : lines.lines)
    add_line_uses(uses, line, text_of(lines, line), table);
}

} // namespace

UsesTable find_uses() {
  const SearchedLines lines = read_searched_lines();
  UsesTable table;
  table.line_count = lines.line_count;
  find_labels(lines, table);
  find_name_entries(table.labels);
  find_label_uses(lines, table);
  find_included_parts(lines, scanner.listing_renumbered, numbers_before_renumbering, table);
  return table;
}

std::size_t line_position(const UsesTable &table, std::uint32_t line_index) {
  return static_cast<std::size_t>(
      std::lower_bound(
          table.lines.begin(), table.lines.end(), line_index,
          [](const AnalysedLine &line, std::uint32_t index) { return line.index < index; }) -
      table.lines.begin());
}

} // namespace morvane
