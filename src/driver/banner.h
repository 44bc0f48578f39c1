#pragma once

#include <array>
#include <string_view>

namespace morvane {

// The banner's rows in order, an empty text an empty row: what every run shows first, and what
// the tests and fuzzers expect it to show.
extern const std::array<std::string_view, 5> banner_rows;

// Clears the screen and writes the banner, ending in an empty line.
void show_banner();

} // namespace morvane
