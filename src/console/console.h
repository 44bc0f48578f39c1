#pragma once

// The console: a transcript of an emulated 80-column text screen, each row ended as the host
// ends lines (`console_row_end`).

#include "text/numbers.h"

#include <iosfwd>
#include <string_view>

namespace morvane {

inline constexpr int screen_width = 80;

// Sends the console to `out` for this run, cursor at the start of a row. `is_terminal` says
// whether `out` is a real screen, the only kind `clear_screen` writes to.
void start_console(std::ostream &out, bool is_terminal);

// Writes `text` at the cursor; a text that would pass the right edge and fits in a row starts
// on a new row.
void console_write(std::string_view text);

// Writes the print form of `value` as `console_write` writes a text.
void console_write_number(Integer value);

// Writes `text` at the cursor without the fit rule; long rows still wrap at the right edge.
void console_write_direct(std::string_view text);

// Moves the cursor to the start of the next row.
void console_end_line();

// Blanks the screen and homes the cursor; writes nothing when the console is not a terminal.
void clear_screen();

// Hands everything written so far to the platform, so it shows while a pass runs.
void console_flush();

} // namespace morvane
