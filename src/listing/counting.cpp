#include "listing/counting.h"

#include "files/line_files.h"
#include "listing/listing_map.h"
#include "listing/scanner.h"

namespace morvane {

void count_labels() {
  forget_map();
  open_listing();
  scanner.out_of_order_count = 0;
  scanner.highest_line_number = 0;
  scanner.label_count = 0;
  scanner.summary_position = 0;
  // The summary line itself is read in full, so a numbered summary line can count a label.
  const CheckedInput listing = checked_input(listing_file);
  start_map(listing);
  while (!summary_reached(scanner)) {
    const LinePlace place = next_line_place(listing);
    read_counted_line(listing);
    map_line(place, scanner.is_label, scanner.is_numbered, summary_reached(scanner));
  }
  finish_map();
  close_all();
}

} // namespace morvane
