#include "page/page_data.h"

#include "analysis/listing_analysis.h"
#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace morvane {

namespace {

// A line past 9,999 of a renumbered listing is two places wider before its source: "%" and five
// digits stand where four did.
constexpr std::size_t past_report_widening = 2;

// The listing's lines as the passes read them: where each starts, its length and number, and
// where on each label's defining line its name stands.
struct ListingLines {
  std::vector<std::uint32_t> start;
  std::vector<std::uint16_t> length;
  std::vector<std::uint16_t> number;
  std::vector<std::uint32_t> name_column; // per label of the uses table
  bool cut_short = false;
};

// The byte where `label`'s name stands on its defining line `line`: the source's first word, as
// the scanner takes it; `no_column` when the name is not there.
std::uint32_t name_column(std::string_view line, const AnalysedLabel &label) {
  std::size_t at =
      static_cast<std::size_t>(source_start - 1) + (label.in_report ? 0 : past_report_widening);
  while (at < line.size() && line[at] == ' ')
    ++at;
  if (at >= no_column || line.substr(std::min(at, line.size()), label.name.size()) != label.name)
    return no_column;
  return static_cast<std::uint32_t>(at);
}

// Reads the lines; `labels` in the order of their defining lines, as the uses table has them.
ListingLines read_listing_lines(const std::vector<AnalysedLabel> &labels) {
  ListingLines lines;
  lines.name_column.assign(labels.size(), no_column);
  std::size_t next_label = 0;
  try {
    open_input(listing_name, listing_file);
    const CheckedInput input = checked_input(listing_file);
    for (std::uint32_t index = 0; !at_end(listing_file); ++index) {
      const auto start = static_cast<std::uint32_t>(next_line_place(input).offset);
      const std::string_view line = read_checked_line(input);
      const LineNumber number = read_line_number(line);
      lines.start.push_back(start);
      lines.length.push_back(static_cast<std::uint16_t>(line.size()));
      lines.number.push_back(static_cast<std::uint16_t>(number.is_numbered ? number.value : 0));
      for (; next_label < labels.size() && labels[next_label].line_index == index; ++next_label)
        lines.name_column[next_label] = name_column(line, labels[next_label]);
    }
  } catch (const RunTimeFailure &) {
    // The lines read so far are the ones the passes read before the same failure, which the
    // run has reported.
    lines.cut_short = true;
  }
  close_all_quietly();
  return lines;
}

std::uint32_t kind_code(std::string_view kind) {
  constexpr std::array kinds{data_kind, procedure_kind, equate_kind, code_kind};
  const auto *const found = std::find(kinds.begin(), kinds.end(), kind);
  return found == kinds.end() ? 0 : static_cast<std::uint32_t>(found - kinds.begin() + 1);
}

void put_u16(Text &data, std::uint32_t value) {
  data += static_cast<char>(value & 0xff);
  data += static_cast<char>((value >> 8) & 0xff);
}

void put_u32(Text &data, std::uint32_t value) {
  put_u16(data, value & 0xffff);
  put_u16(data, value >> 16);
}

// Zero bytes up to the next multiple of 4.
void align(Text &data) {
  while (data.size() % 4 != 0)
    data += '\0';
}

// The referring lines the label table holds for `entry`; none for a label it does not hold.
std::vector<std::uint16_t> used_references(int entry, int entries_in_table) {
  std::vector<std::uint16_t> lines;
  if (entry > entries_in_table)
    return lines;
  for (int j = 1; j <= label_table.refs_per_label; ++j)
    if (const Integer reference = reference_line(entry, j); reference != 0)
      lines.push_back(static_cast<std::uint16_t>(reference));
  return lines;
}

void put_lines(Text &data, const ListingLines &lines) {
  for (const std::uint32_t start : lines.start)
    put_u32(data, start);
  for (const std::uint16_t length : lines.length)
    put_u16(data, length);
  align(data);
  for (const std::uint16_t number : lines.number)
    put_u16(data, number);
  align(data);
}

bool marked(const std::vector<bool> &marks, std::size_t index) {
  return index < marks.size() && marks[index];
}

std::uint32_t label_marks(const ListingAnalysis &analysis, std::size_t index) {
  return (analysis.uses.labels[index].in_report ? label_in_report : 0) |
         (marked(analysis.dead.unused, index) ? label_unused : 0) |
         (marked(analysis.dead.dead, index) ? label_dead : 0);
}

void put_labels(Text &data, const ListingAnalysis &analysis, const ListingLines &lines) {
  std::uint32_t name_offset = 0;
  for (std::size_t index = 0; index < analysis.uses.labels.size(); ++index) {
    const AnalysedLabel &label = analysis.uses.labels[index];
    const auto name_length = static_cast<std::uint32_t>(label.name.size());
    for (const std::uint32_t field :
         {name_offset, name_length, kind_code(label.kind),
          static_cast<std::uint32_t>(label.line_number), label.line_index, lines.name_column[index],
          label_marks(analysis, index), label.name_entry})
      put_u32(data, field);
    name_offset += name_length;
  }
}

void put_references(Text &data, const std::vector<std::vector<std::uint16_t>> &refs) {
  std::uint32_t first = 0;
  for (const std::vector<std::uint16_t> &lines : refs) {
    put_u32(data, first);
    first += static_cast<std::uint32_t>(lines.size());
  }
  put_u32(data, first);
  for (const std::vector<std::uint16_t> &lines : refs)
    for (const std::uint16_t line : lines)
      put_u16(data, line);
  align(data);
}

void put_uses(Text &data, const std::vector<Use> &uses) {
  for (const Use &use : uses) {
    put_u32(data, use.line_index);
    put_u32(data, use.entry);
    put_u16(data, use.column);
    put_u16(data, use.length);
    data += static_cast<char>(use.kind);
    data += static_cast<char>(use.whole);
    data += static_cast<char>(use.in_report);
    data += '\0';
  }
}

void put_procedures(Text &data, const ProcedureTable &table) {
  for (const Procedure &procedure : table.procedures) {
    put_u32(data, procedure.entry);
    put_u32(data, procedure.end_entry);
  }
  for (const Call &call : table.calls)
    for (const std::uint32_t field : {call.line_index, call.label, call.caller, call.callee})
      put_u32(data, field);
}

// Where each searched line came from, and the parts' names, which follow the labels' names.
void put_origins(Text &data, const UsesTable &table, std::uint32_t name_offset) {
  for (const AnalysedLine &line : table.lines)
    for (const std::uint32_t field :
         {line.index, static_cast<std::uint32_t>(line.original_number), line.part})
      put_u32(data, field);
  for (const IncludedPart &part : table.parts) {
    put_u32(data, name_offset);
    put_u32(data, static_cast<std::uint32_t>(part.name.size()));
    name_offset += static_cast<std::uint32_t>(part.name.size());
  }
}

// The analysis of the last run, empty when its listing cannot be read.
ListingAnalysis listing_analysis() {
  try {
    return analyse_listing();
  } catch (const RunTimeFailure &) {
    close_all_quietly();
    return {};
  }
}

} // namespace

Text page_data() {
  const ListingAnalysis analysis = listing_analysis();
  const UsesTable &table = analysis.uses;
  const ListingLines lines = read_listing_lines(table.labels);
  const int entries_in_table = std::clamp(int{scanner.label_count}, 0, label_table.capacity);
  std::vector<std::vector<std::uint16_t>> refs;
  std::size_t reference_count = 0;
  std::size_t name_bytes = 0;
  std::size_t in_report = 0;
  for (std::size_t index = 0; index < table.labels.size(); ++index) {
    refs.push_back(used_references(static_cast<int>(index) + 1, entries_in_table));
    reference_count += refs.back().size();
    name_bytes += table.labels[index].name.size();
    in_report += table.labels[index].in_report ? 1 : 0;
  }
  const std::size_t label_name_bytes = name_bytes;
  for (const IncludedPart &part : table.parts)
    name_bytes += part.name.size();
  Text data;
  for (const std::size_t field :
       {std::size_t{page_data_magic}, lines.start.size(), table.labels.size(), reference_count,
        table.uses.size(), name_bytes, std::size_t{lines.cut_short ? lines_cut_short : 0},
        in_report, analysis.procedures.procedures.size(), analysis.procedures.calls.size(),
        table.lines.size(), table.parts.size()})
    put_u32(data, static_cast<std::uint32_t>(field));
  put_lines(data, lines);
  put_labels(data, analysis, lines);
  put_references(data, refs);
  put_uses(data, table.uses);
  put_procedures(data, analysis.procedures);
  put_origins(data, table, static_cast<std::uint32_t>(label_name_bytes));
  for (const AnalysedLabel &label : table.labels)
    data += label.name;
  for (const IncludedPart &part : table.parts)
    data += part.name;
  return data;
}

} // namespace morvane
