#include "driver/file_names.h"

#include "files/host_files.h"
#include "listing/scanner.h"
#include "report/report.h"

namespace morvane {

DriverValues driver_values;

Text command_tail_from(std::span<const char *const> arguments) {
  Text tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0)
      tail += blank;
    tail += arguments[i];
  }
  return tail;
}

void derive_file_names() {
  const Text tail = upper_case(driver_values.command_tail);
  std::string_view stem = tail;
  // The extension is cut from the last component alone: a folder's name may hold a dot.
  const auto name_start = static_cast<int>(host_directory_length(tail));
  if (const int dot = find_text(name_start + 1, tail, "."); dot != 0)
    stem = left_part(tail, dot - 1);
  report_name = join_texts(stem, ".REF");
  listing_name = join_texts(stem, ".LST");
}

} // namespace morvane
