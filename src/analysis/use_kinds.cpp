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

// The operand around `column`: from just after the comma before it to the comma after it.
struct Operand {
  std::size_t index = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

Operand find_operand(std::string_view line, const LineInstruction &instruction,
                     std::size_t column) {
  const std::string_view operands = line.substr(0, instruction.operands_end);
  Operand operand{0, instruction.operands_start, instruction.operands_end};
  for (std::size_t comma = operands.find(',', operand.start);
       comma != std::string_view::npos && comma < column; comma = operands.find(',', comma + 1)) {
    ++operand.index;
    operand.start = comma + 1;
  }
  operand.end = std::min(operands.find(',', column), operands.size());
  return operand;
}

bool takes_address(std::string_view before_name) {
  WordReading reading{before_name};
  for (std::string_view word; next_word(reading, word);)
    if (equal_in_capitals(word, "OFFSET") || equal_in_capitals(word, "SEG"))
      return true;
  return false;
}

// An operand that the 8086 reads a target from: one in brackets, or a WORD PTR or DWORD PTR.
bool is_memory_operand(std::string_view operand) {
  if (operand.find('[') != std::string_view::npos)
    return true;
  WordReading reading{operand};
  std::string_view previous;
  for (std::string_view word; next_word(reading, word); previous = word)
    if (equal_in_capitals(word, "PTR") &&
        (equal_in_capitals(previous, "WORD") || equal_in_capitals(previous, "DWORD")))
      return true;
  return false;
}

bool is_instruction_kind(UseKind kind) {
  return kind == UseKind::call || kind == UseKind::jump || kind == UseKind::conditional ||
         kind == UseKind::write || kind == UseKind::read;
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

UseKind find_use_kind(std::string_view line, const LineInstruction &instruction, std::size_t column,
                      bool names_data) {
  if (instruction.form == nullptr || column < instruction.operands_start ||
      column >= instruction.operands_end)
    return UseKind::other;
  const Operand operand = find_operand(line, instruction, column);
  const UseKind kind = operand.index == 0 ? instruction.form->first : instruction.form->others;
  if (!is_instruction_kind(kind))
    return kind;
  if (takes_address(line.substr(operand.start, column - operand.start)))
    return UseKind::address;
  const bool through_memory =
      names_data || is_memory_operand(line.substr(operand.start, operand.end - operand.start));
  if ((kind == UseKind::call || kind == UseKind::jump) && through_memory)
    return UseKind::read;
  return kind;
}

} // namespace morvane
