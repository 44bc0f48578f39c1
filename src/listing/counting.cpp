#include "listing/counting.h"

#include "files/line_files.h"
#include "listing/scanner.h"

namespace morvane {

void count_labels() {
  open_listing();
  scanner.out_of_order_count = 0;
  scanner.highest_line_number = 0;
  scanner.label_count = 0;
  scanner.summary_position = 0;
  // The summary line itself is read in full, so a numbered summary line can count a label.
  while (!summary_reached(scanner))
    read_listing_line();
  close_all();
}

} // namespace morvane
