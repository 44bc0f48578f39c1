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

} // namespace

void start_map(CheckedInput listing) {
  HostStatus status;
  const bool known = find_input_status(listing, status) && status.is_regular_file;
  listing_map.complete = false;
  listing_map.identity = status.identity;
  listing_map.size = status.size;
  listing_map.modified = status.modified;
  listing_map.runs.clear();
  listing_map.last_line_mapped = false;
  // A listing that cannot be read from a place (a pipe, a device), or whose status is not
  // known, is never taken for the one mapped.
  if (!known)
    listing_map.size = -1;
}

void map_line(LinePlace place, bool read_later) {
  if (read_later) {
    if (listing_map.last_line_mapped)
      ++listing_map.runs.back().lines;
    else
      listing_map.runs.push_back({place, 1});
  }
  listing_map.last_line_mapped = read_later;
}

void finish_map() {
  listing_map.complete = listing_map.size >= 0;
}

MapReading start_map_reading(CheckedInput listing) {
  if (!listing_map.complete || !is_listing_mapped(listing))
    return {};
  return {&listing_map, 0, 0};
}

} // namespace morvane
