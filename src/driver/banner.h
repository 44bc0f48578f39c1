#pragma once

namespace morvane {

// Clears the screen and writes the banner, ending in an empty line.
void show_banner();

} // namespace morvane
