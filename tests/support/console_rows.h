#pragma once

// The console rows of a run, as the whole-run tests and the driver's tests expect them.

#include <string>
#include <string_view>

namespace morvane::testing {

// The banner every run starts with.
std::string banner();

// "Counting labels, N labels found" for `labels` labels.
std::string counting_line(int labels);

// The banner, the counting line and "Re-numbering " with `listing_name`.
std::string renumbering_console(std::string_view listing_name, int labels);

// The two rows of the passes that follow the count.
inline const std::string ordinary_tail = "Reading label definitions\nReading label references\n";

// The failure report's row "Error N at pgm-ctr: P".
std::string failure_line(int number, int position);

// `rows` with each "\n" as this host ends a console row, for a console written in the process.
std::string as_host_rows(std::string_view rows);

} // namespace morvane::testing
