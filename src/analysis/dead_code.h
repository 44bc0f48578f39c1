#pragma once

// Unused labels and dead code. A label is unused when no line the reference pass searches names
// it; a procedure or label of code is dead when none of the places that name it as a whole word
// lies in code that is live.
//
// The code is cut into units: each procedure (with the labels of code inside it), and outside
// every procedure each run of lines from a label of code to the next one or to a procedure. A
// label of code there is one on a line with an instruction of the 8086 or 8087, or one that some
// line names and that stands alone but for a comment; a directive the tool does not know
// (SEGMENT, ASSUME, ORG..., or ENDIF alone) is none, nor is the END directive. Lines outside every
// unit are live. Live, to a fixed point (a worklist):
// - the units of the names the END line gives, or, with none, the unit of the first line of code;
// - the units of labels whose address is taken or that stand in data, wherever that is;
// - the units of the names used as whole words on live lines;
// - outside every procedure, the unit that the one before falls into: one whose last
//   instruction is no jump or return.

#include "analysis/procedures.h"
#include "analysis/uses.h"

#include <vector>

namespace morvane {

struct DeadCode {
  std::vector<bool> unused; // per label entry, at index entry - 1
  std::vector<bool> dead;   // per label entry; only procedures and labels of code are dead
};

// The unused and dead labels among those of `uses`, whose procedures are `procedures`.
DeadCode find_dead_code(const UsesTable &uses, const ProcedureTable &procedures);

} // namespace morvane
