#pragma once

// What each of the 261 words does with the names in its operands: the instruction forms, one
// for each word of the mnemonic table.

#include <cstdint>
#include <string_view>

namespace morvane {

// What a use of a label does, from the instruction on its line and the name's place in it;
// `other` where that does not tell.
enum class UseKind : std::uint8_t {
  call,
  jump,
  conditional, // a conditional jump or a loop
  write,
  read,
  address, // the name's address taken
  data,    // in the operands of DB or DW: a jump or message table
  expression,
  other,
};

// The kind's name as the page and the exports write it: "call", "jump", ...
std::string_view use_kind_name(UseKind kind);

// What a word does with its operands: the kind of a name in its first operand and in the others.
// A prefix (LOCK, REP...) leaves them to the word after it.
struct InstructionForm {
  UseKind first = UseKind::other;
  UseKind others = UseKind::other;
  bool is_prefix = false;
  bool is_code = true;    // an instruction of the 8086 or 8087; not DB, DW, ENDP, EQU or INCLUDE
  bool ends_flow = false; // the instruction after it is not run next: JMP, RET and IRET
};

// The form of `word`, one of the 261 words of the mnemonic table in capitals as written there;
// null for any other word.
const InstructionForm *find_instruction_form(std::string_view word);

} // namespace morvane
