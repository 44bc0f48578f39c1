#include "analysis/included_parts.h"

#include "analysis/use_kinds.h"

namespace morvane {

namespace {

// The file an INCLUDE line names: the word after INCLUDE; empty for any other line.
std::string_view included_file(std::string_view line) {
  static const InstructionForm *const include = find_instruction_form("INCLUDE");
  const LineInstruction instruction = find_line_instruction(line);
  if (instruction.form != include)
    return {};
  std::string_view operands = line.substr(instruction.operands_start,
                                          instruction.operands_end - instruction.operands_start);
  const std::size_t start = operands.find_first_not_of(" \t");
  if (start == std::string_view::npos)
    return {};
  operands.remove_prefix(start);
  return operands.substr(0, operands.find_first_of(" \t"));
}

// A part the walk is in, with the number of its last line so far.
struct OpenPart {
  std::uint32_t part = 0;
  int last_number = 0;
};

// Moves the walk to the part of a renumbered line numbered `number` before: on in the current
// part when it follows its last number; back to a part the current one stands in when it follows
// that part's last number; into a new part when the numbers start again, inside the current one
// when the line before is an INCLUDE line, else as a part of its own; on in the current part
// otherwise (a gap in the numbers).
void go_to_part(std::vector<OpenPart> &open, const SearchedLine &line, int number,
                std::string_view include_before, UsesTable &table) {
  if (number == open.back().last_number + 1)
    return;
  for (std::size_t k = open.size() - 1; k-- > 0;) {
    if (open[k].last_number + 1 == number) {
      open.resize(k + 1);
      return;
    }
  }
  if (number > open.back().last_number)
    return;
  const std::uint32_t parent = include_before.empty() ? 0 : open.back().part;
  table.parts.push_back({Text(include_before), line.index, parent});
  if (include_before.empty())
    open.clear();
  open.push_back({static_cast<std::uint32_t>(table.parts.size() - 1), 0});
}

} // namespace

void find_included_parts(const SearchedLines &lines, bool renumbered,
                         const std::vector<Integer> &before, UsesTable &table) {
  table.parts.assign(1, IncludedPart{});
  std::vector<OpenPart> open(1);
  std::string_view include_before;
  for (std::size_t k = 0; k < lines.lines.size() && k < table.lines.size(); ++k) {
    const SearchedLine &line = lines.lines[k];
    AnalysedLine &analysed = table.lines[k];
    analysed.original_number = line.number;
    const auto new_number = static_cast<std::size_t>(line.number);
    const bool was_renumbered =
        renumbered && !line.is_summary && line.number > 0 && new_number <= before.size();
    if (was_renumbered) {
      const Integer number = before[new_number - 1];
      go_to_part(open, line, number, include_before, table);
      open.back().last_number = number;
      analysed.original_number = number;
    }
    analysed.part = open.back().part;
    include_before = included_file(text_of(lines, line));
  }
}

} // namespace morvane
