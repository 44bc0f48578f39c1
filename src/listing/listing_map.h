#pragma once

// Where the lines that the passes after the counting pass read stand in the listing: its label
// lines for the definition pass, its numbered lines for the reference pass, and for both its
// summary line. The counting pass maps them; a later pass over the same, unchanged listing goes
// from one run of its lines to the next and passes over the lines between, from which it takes
// nothing. A listing of a few numbered lines among many others is then read once in full, not
// three times.

#include "files/host_files.h"
#include "files/line_files.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

// Lines one after another that a later pass reads, from the place of the first.
struct LineRun {
  LinePlace first;
  std::uint32_t lines = 0;
};

// The runs of the lines one pass reads, and while they are mapped whether the line mapped last
// was one of them.
struct LineRuns {
  std::vector<LineRun> runs;
  bool last_line_in = false;
};

struct ListingMap {
  // Made by a counting pass that read through the summary line; a later pass reads every line
  // of a listing without a complete map.
  bool complete = false;
  // The listing mapped, as it was when the counting pass opened it: a later pass whose listing
  // differs in any of these reads every line.
  FileIdentity identity;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  LineRuns label_lines;
  LineRuns numbered_lines;
};

// The map of the listing counted last: made by the counting pass, read by the definition and
// reference passes.
extern ListingMap listing_map;

// Leaves no complete map: the counting pass calls it before it opens the listing, so that a
// count that fails leaves none of an earlier listing.
void forget_map();

// Starts the map of the listing `listing` reads, whose first line comes next; the map is
// complete only once `finish_map` is called.
void start_map(CheckedInput listing);

// Adds the line read from `place` on, as the scanner has just left its values.
void map_line(LinePlace place, bool is_label, bool is_numbered, bool is_summary);

// The counting pass has read through the summary line.
void finish_map();

// A later pass's way through its runs: the run it reads next and how many lines of the one it
// reads are left; no runs when every line is read.
struct MapReading {
  const std::vector<LineRun> *runs = nullptr;
  std::size_t next_run = 0;
  std::uint32_t lines_left = 0;
};

// The way through `lines`, runs of `listing_map`, for a pass of the listing `listing` reads:
// none when the map is not complete, the listing is no regular file, or it is not the listing
// mapped.
MapReading start_map_reading(CheckedInput listing, const LineRuns &lines);

// Passes over the lines up to the next one that the pass reads. Inline: it comes before every
// line a later pass reads, and in most listings that line is the next one.
inline void go_to_next_mapped_line(MapReading &reading, CheckedInput listing) {
  if (reading.lines_left != 0) {
    --reading.lines_left;
    return;
  }
  if (reading.runs == nullptr)
    return;
  if (reading.next_run == reading.runs->size()) {
    reading.runs = nullptr; // past the map: every line from here on is read
    return;
  }
  const LineRun &run = (*reading.runs)[reading.next_run++];
  go_to_line(listing, run.first);
  reading.lines_left = run.lines - 1;
}

// Whether the line a pass reads now may be the summary line: any line of a pass without the map
// or past it, and only the last of the map's lines with it, since the count went on past every
// other one.
inline bool may_be_summary_line(const MapReading &reading) {
  return reading.runs == nullptr ||
         (reading.next_run == reading.runs->size() && reading.lines_left == 0);
}

} // namespace morvane
