#pragma once

// Procedures and the calls between them. A procedure is the lines from its PROC line to the
// ENDP line of its name; a label of code inside one belongs to it (to the innermost, when one
// procedure stands inside another).

#include "analysis/uses.h"

#include <cstdint>
#include <vector>

namespace morvane {

struct Procedure {
  std::uint32_t entry = 0;      // the PROC line's label, in the labels of the uses table
  std::uint32_t end_entry = 0;  // the ENDP line's label; 0 when no ENDP closes it
  std::uint32_t first_line = 0; // line indexes, as `Use::line_index`: the PROC line
  std::uint32_t last_line = 0;  // the ENDP line, or the last line read when none closes it
};

// A whole-name use of kind call.
struct Call {
  std::uint32_t line_index = 0;
  std::uint32_t label = 0;  // the entry it calls, the first of its name
  std::uint32_t caller = 0; // the procedure of its line, from 1; 0 outside every procedure
  std::uint32_t callee = 0; // the procedure the label belongs to; 0 when it belongs to none
};

struct ProcedureTable {
  // Procedure n at index n - 1, in the order of their PROC lines.
  std::vector<Procedure> procedures;
  // Per label entry (at index entry - 1), the procedure it belongs to, 0 for none: a PROC
  // line's label to its own, an ENDP line's to the one it closes, a label of code (of kind Code,
  // or none) to the innermost it stands in.
  std::vector<std::uint32_t> label_procedure;
  // Per line of the uses table (`UsesTable::lines`), the innermost procedure it stands in, 0 for
  // none.
  std::vector<std::uint32_t> line_procedure;
  // In listing order.
  std::vector<Call> calls;
};

// The procedures of the listing whose labels and uses `table` holds, and the calls.
ProcedureTable find_procedures(const UsesTable &table);

} // namespace morvane
