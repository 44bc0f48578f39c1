#include "support/console_rows.h"

#include "console/host_console.h"
#include "driver/banner.h"

namespace morvane::testing {

std::string banner() {
  std::string rows;
  for (const std::string_view row : banner_rows) {
    rows += row;
    rows += '\n';
  }
  return rows;
}

std::string counting_line(int labels) {
  return "Counting labels, " + std::to_string(labels) + " labels found\n";
}

std::string renumbering_console(std::string_view listing_name, int labels) {
  return banner() + counting_line(labels) + "Re-numbering " + std::string(listing_name) + "\n";
}

std::string failure_line(int number, int position) {
  return "Error " + std::to_string(number) + " at pgm-ctr: " + std::to_string(position) + "\n";
}

std::string as_host_rows(std::string_view rows) {
  std::string ended;
  for (const char c : rows)
    if (c == '\n')
      ended += console_row_end;
    else
      ended += c;
  return ended;
}

} // namespace morvane::testing
