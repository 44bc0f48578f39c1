#pragma once

// The file numbers of a run and what uses each. Every pass closes all its files before the next
// one opens any, so a number serves one use at a time and the two the line files hold
// (`highest_file_number`) are enough.

namespace morvane {

// The listing: read by the counting pass (and the recount), the renumbering, the definition
// pass and the reference pass.
inline constexpr int listing_file = 1;

// The open checks' trial opens, the listing's and then the report's, each closed at once.
inline constexpr int trial_file = 1;

// The renumbering's scratch file, written while the listing is read as file 1; closed before the
// listing is replaced by it. The report pass, after every pass of the listing, writes its report
// as file 2 too (report/report.cpp).
inline constexpr int scratch_file = 2;

} // namespace morvane
