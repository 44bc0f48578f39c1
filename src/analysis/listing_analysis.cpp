#include "analysis/listing_analysis.h"

namespace morvane {

ListingAnalysis analyse_listing() {
  ListingAnalysis analysis;
  analysis.uses = find_uses();
  analysis.procedures = find_procedures(analysis.uses);
  analysis.dead = find_dead_code(analysis.uses, analysis.procedures);
  return analysis;
}

} // namespace morvane
