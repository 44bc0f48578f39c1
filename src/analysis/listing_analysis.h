#pragma once

// Everything the analysis finds in the last run's listing, for the page.

#include "analysis/dead_code.h"
#include "analysis/procedures.h"
#include "analysis/uses.h"

namespace morvane {

struct ListingAnalysis {
  UsesTable uses;
  ProcedureTable procedures;
  DeadCode dead;
};

// Analyses the last run's listing with its label table (see `find_uses`).
ListingAnalysis analyse_listing();

} // namespace morvane
