#include "driver/banner.h"

#include "console/console.h"

#ifndef MORVANE_VERSION
// Must be a string literal, as it is joined to the text before it at compile time.
#define MORVANE_VERSION "unknown"
#endif

namespace morvane {

const std::array<std::string_view, 5> banner_rows = {
    "MORVANE.EXE - a cross referencer for The Pellock Assembler.",
    "",
    "Morvane release " MORVANE_VERSION,
    "Written by the Morvane developers.",
    "",
};

void show_banner() {
  clear_screen();
  for (const std::string_view row : banner_rows) {
    console_write(row);
    console_end_line();
  }
}

} // namespace morvane
