#include "driver/banner.h"

#include "console/console.h"

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif

namespace morvane {

namespace {

void banner_line(std::string_view text) {
  console_write(text);
  console_end_line();
}

} // namespace

void show_banner() {
  clear_screen();
  banner_line("MORVANE.EXE - a cross referencer for The Pellock Assembler.");
  banner_line("");
  banner_line("Morvane release " MORVANE_VERSION);
  banner_line("Written by the Morvane developers.");
  banner_line("");
}

} // namespace morvane
