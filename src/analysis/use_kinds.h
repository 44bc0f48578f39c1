#pragma once

// What each name on a line does, from the line's instruction and the name's place in its
// operands.

#include "listing/instruction_forms.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace morvane {

// The instruction of a listing line and where its operands stand.
struct LineInstruction {
  const InstructionForm *form = nullptr; // null when the tool does not know the instruction
  std::size_t operands_start = 0;        // bytes of the line, 0-based
  std::size_t operands_end = 0;          // where the comment or the line starts
};

// The instruction of `line`, a line as the passes read it: its first word when that is one of
// the 261 words (the word that is then no label), or else the word after it; a prefix's is the
// word after the prefix. The first word ends at a blank, as for the passes; a later word at a
// blank or a tab too.
LineInstruction find_line_instruction(std::string_view line);

// Where no OFFSET or SEG stands in an operand.
inline constexpr std::size_t no_address_word = static_cast<std::size_t>(-1);

// One operand of a line's instruction, from just after a comma (or the instruction) to the next
// comma (or the comment, or the line's end).
struct Operand {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t address_word_end = no_address_word; // where its first OFFSET or SEG ends
  bool is_memory = false; // in brackets, or a WORD PTR or DWORD PTR: a call or jump reads it
};

// The instruction of a line and its operands.
struct LineOperands {
  LineInstruction instruction;
  std::vector<Operand> operands;
};

// Reads the instruction and operands of `line` into `operands`, reusing its room.
void read_line_operands(std::string_view line, LineOperands &operands);

// What the name at byte `column` of the line whose operands are `operands` does. Its operand's
// kind from the form (the first operand's or the others'); then, for an instruction's operand, an
// address when OFFSET or SEG stands before it in its operand, and a read for a call or jump
// through memory: an operand in brackets, after WORD PTR or DWORD PTR, or a name of data
// (`names_data`).
UseKind find_use_kind(const LineOperands &operands, std::size_t column, bool names_data);

} // namespace morvane
