#include "analysis/use_kinds.h"

#include "analysis/words.h"
#include "listing/scanner.h"
#include "text/text_ops.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr char tab = '\t';

// Whether `byte` parts words: a blank, and a tab too where `with_tabs` is set.
bool is_space(char byte, bool with_tabs) {
  return byte == blank || (with_tabs && byte == tab);
}

std::size_t skip_spaces(std::string_view text, std::size_t at, bool with_tabs) {
  while (at < text.size() && is_space(text[at], with_tabs))
    ++at;
  return at;
}

std::size_t word_end(std::string_view text, std::size_t at, bool with_tabs) {
  while (at < text.size() && !is_space(text[at], with_tabs))
    ++at;
  return at;
}

// What the words of an operand tell: where its first OFFSET or SEG ends, and whether the 8086
// reads a target from it (an operand in brackets, or a WORD PTR or DWORD PTR).
void read_operand_words(std::string_view text, Operand &operand) {
  operand.is_memory = text.find('[') != std::string_view::npos;
  WordReading reading{text};
  std::string_view previous;
  for (std::string_view word; next_word(reading, word); previous = word) {
    if (operand.address_word_end == no_address_word &&
        (equal_in_capitals(word, "OFFSET") || equal_in_capitals(word, "SEG")))
      operand.address_word_end = operand.start + reading.at;
    if (equal_in_capitals(word, "PTR") &&
        (equal_in_capitals(previous, "WORD") || equal_in_capitals(previous, "DWORD")))
      operand.is_memory = true;
  }
}

bool is_instruction_kind(UseKind kind) {
  return kind == UseKind::call || kind == UseKind::jump || kind == UseKind::conditional ||
         kind == UseKind::write || kind == UseKind::read;
}

// Only an instruction's operands are read for their words: those of data and equates keep their
// kinds whatever they hold.
void add_operand(std::string_view line, std::size_t start, std::size_t end, bool read_words,
                 std::vector<Operand> &operands) {
  Operand &operand = operands.emplace_back();
  operand.start = start;
  operand.end = end;
  if (read_words)
    read_operand_words(line.substr(start, end - start), operand);
}

} // namespace

LineInstruction find_line_instruction(std::string_view line) {
  const auto source = static_cast<std::size_t>(source_start - 1);
  const std::string_view text = line.substr(0, line.find(comment_mark, source));
  if (text.size() <= source)
    return {nullptr, text.size(), text.size()};
  std::size_t start = skip_spaces(text, source, false);
  std::size_t end = word_end(text, start, false);
  const InstructionForm *form = find_instruction_form(text.substr(start, end - start));
  if (form == nullptr) {
    // A label, or a word the tool does not know: the instruction is the word after it.
    start = skip_spaces(text, end, true);
    end = word_end(text, start, true);
    form = find_instruction_form(text.substr(start, end - start));
  }
  while (form != nullptr && form->is_prefix) {
    start = skip_spaces(text, end, true);
    const std::size_t prefixed_end = word_end(text, start, true);
    const InstructionForm *prefixed =
        find_instruction_form(text.substr(start, prefixed_end - start));
    if (prefixed == nullptr)
      break; // a prefix alone, or before a word the tool does not know
    form = prefixed;
    end = prefixed_end;
  }
  return {form, form == nullptr ? text.size() : end, text.size()};
}

void read_line_operands(std::string_view line, LineOperands &operands) {
  operands.instruction = find_line_instruction(line);
  operands.operands.clear();
  const LineInstruction &instruction = operands.instruction;
  if (instruction.form == nullptr)
    return;
  const bool read_words =
      is_instruction_kind(instruction.form->first) || is_instruction_kind(instruction.form->others);
  std::size_t start = instruction.operands_start;
  for (std::size_t comma = line.find(',', start); comma < instruction.operands_end;
       comma = line.find(',', start)) {
    add_operand(line, start, comma, read_words, operands.operands);
    start = comma + 1;
  }
  add_operand(line, start, instruction.operands_end, read_words, operands.operands);
}

UseKind find_use_kind(const LineOperands &operands, std::size_t column, bool names_data) {
  const LineInstruction &instruction = operands.instruction;
  if (instruction.form == nullptr || column < instruction.operands_start ||
      column >= instruction.operands_end)
    return UseKind::other;
  const auto operand =
      std::find_if(operands.operands.begin(), operands.operands.end(),
                   [column](const Operand &candidate) { return column < candidate.end; });
  if (operand == operands.operands.end())
    return UseKind::other;
  const bool first = operand == operands.operands.begin();
  const UseKind kind = first ? instruction.form->first : instruction.form->others;
  if (!is_instruction_kind(kind))
    return kind;
  if (column >= operand->address_word_end)
    return UseKind::address;
  if ((kind == UseKind::call || kind == UseKind::jump) && (names_data || operand->is_memory))
    return UseKind::read;
  return kind;
}

} // namespace morvane
