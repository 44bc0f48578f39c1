#pragma once

// The counting pass.

namespace morvane {

// Reads the listing through its summary line once, counting label lines (`label_count`) and
// numbered lines whose number did not rise (`out_of_order_count`), and mapping the lines the
// later passes read (`listing_map`).
void count_labels();

} // namespace morvane
