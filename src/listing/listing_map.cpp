#include "listing/listing_map.h"

namespace morvane {

ListingMap listing_map;

namespace {

// Whether the listing `listing` reads is a regular file and the one mapped, unchanged.
bool is_listing_mapped(CheckedInput listing) {
  HostStatus status;
  return find_input_status(listing, status) && status.is_regular_file &&
         status.identity == listing_map.identity && status.size == listing_map.size &&
         status.modified == listing_map.modified;
}

void add_line(LineRuns &lines, LinePlace place, bool is_in) {
  if (is_in) {
    if (lines.last_line_in)
      ++lines.runs.back().lines;
    else
      lines.runs.push_back({place, 1});
  }
  lines.last_line_in = is_in;
}

} // namespace

void forget_map() {
  listing_map.complete = false;
}

void start_map(CheckedInput listing) {
  HostStatus status;
  const bool known = find_input_status(listing, status) && status.is_regular_file;
  listing_map.complete = false;
  listing_map.identity = status.identity;
  listing_map.size = status.size;
  listing_map.modified = status.modified;
  listing_map.label_lines = LineRuns{};
  listing_map.numbered_lines = LineRuns{};
  // A listing that cannot be read from a place (a pipe, a device), or whose status is not
  // known, is never taken for the one mapped.
  if (!known)
    listing_map.size = -1;
}

void map_line(LinePlace place, bool is_label, bool is_numbered, bool is_summary) {
  add_line(listing_map.label_lines, place, is_label || is_summary);
  add_line(listing_map.numbered_lines, place, is_numbered || is_summary);
}

void finish_map() {
  listing_map.complete = listing_map.size >= 0;
}

MapReading start_map_reading(CheckedInput listing, const LineRuns &lines) {
  if (!listing_map.complete || !is_listing_mapped(listing))
    return {};
  return {&lines.runs, 0, 0};
}

} // namespace morvane
