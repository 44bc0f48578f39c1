#include "console/console.h"

#include "console/host_console.h"
#include "text/print_forms.h"

#include <cstddef>
#include <iostream>
#include <ostream>

namespace morvane {

namespace {

// The emulated screen: where it goes, and how many characters stand on the current row.
struct ConsoleState {
  std::ostream *out = nullptr; // std::cout until the console is started
  int col = 0;                 // 0 to screen_width
  bool is_terminal = false;
};

// Set by `start_console` when the driver starts a run, then kept by every console operation.
ConsoleState console;

std::ostream &console_stream() {
  return console.out != nullptr ? *console.out : std::cout;
}

void new_row() {
  console_stream() << console_row_end;
  console.col = 0;
}

// One character cell; a full row wraps onto the next before the character is written.
void write_cell(char c) {
  if (console.col == screen_width)
    new_row();
  console_stream().put(c);
  ++console.col;
}

} // namespace

void start_console(std::ostream &out, bool is_terminal) {
  console.out = &out;
  console.col = 0;
  console.is_terminal = is_terminal;
}

void console_write(std::string_view text) {
  const auto row = static_cast<std::size_t>(screen_width);
  const bool fits_in_a_row = text.size() <= row;
  if (fits_in_a_row && static_cast<std::size_t>(console.col) + text.size() > row)
    console_end_line();
  console_write_direct(text);
}

void console_write_number(Integer value) {
  console_write(print_form(value));
}

void console_write_direct(std::string_view text) {
  for (const char c : text)
    write_cell(c);
}

void console_end_line() {
  new_row();
  console_stream().flush();
}

void clear_screen() {
  if (!console.is_terminal)
    return;
  console_stream() << "\x1b[H\x1b[2J";
  console.col = 0;
  console_stream().flush();
}

void console_flush() {
  console_stream().flush();
}

} // namespace morvane
