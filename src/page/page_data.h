#pragma once

// The run's results for the page, as one buffer of bytes that the page's worker hands over whole:
// the listing's lines as the passes read them, the labels (those the report leaves out too) with
// the label table's references, and the uses of their names on the lines. A byte of the listing
// stays one byte: the lines are places in the listing file the page already holds, and a name's
// bytes are copied as they are. Every field is little-endian and every section starts at a
// multiple of 4, so that the page views each section as a typed array in place.
//
//   section       count      each
//   header        12         u32: "MVPD", L lines, N labels, R references, U uses, B name bytes,
//                            flags, the labels in the report, P procedures, C calls, A lines
//                            with an origin, Q included parts
//   line_start    L          u32: the line's offset in the listing file
//   line_length   L          u16: its length without the line end
//   line_number   L          u16: its number as the passes read it, 0 for none
//   labels        N          8 x u32: name offset in `names`, name length, kind, defining line's
//                            number as the report gives it, its line index, the name's byte in
//                            it (65535 for none), its marks (label_in_report, label_unused,
//                            label_dead), the entry its uses name
//   ref_first     N + 1      u32: the entry's first reference; its last is before the next one's
//   refs          R          u16: the referring lines of every entry, in the report's order
//   uses          U          4 x u32, as `Use` (analysis/uses.h): line index, entry, byte column
//                            | length << 16, kind | whole << 8 | in report << 16
//   procedures    P          2 x u32: the entries of its PROC and its ENDP line (0 for none)
//   calls         C          4 x u32, as `Call` (analysis/procedures.h): line index, the entry
//                            called, the calling procedure and the called one (from 1, 0 for
//                            none)
//   origins       A          3 x u32: line index, its number before the renumbering, its part
//   parts         Q          2 x u32: the part's name: offset in `names`, length (0 for none)
//   names         B          the labels' names, one after another, then the parts' names
//
// A kind is 0 for none, then 1 to 4 for "Data ", "Procedure ", "Equate " and "Code ". Labels
// and their entries are numbered as in the uses table: the label table's entries first, then the
// labels the report leaves out.

#include "text/text_ops.h"

#include <cstdint>
#include <string_view>

namespace morvane {

inline constexpr std::uint32_t page_data_magic = 0x4450564d; // "MVPD" read as bytes

// Set in the header's flags when the lines stop before the listing's end: at a line the passes
// would fail on, or where the file could no longer be read.
inline constexpr std::uint32_t lines_cut_short = 1;

// A label's marks.
inline constexpr std::uint32_t label_in_report = 1; // one of the label table's entries
inline constexpr std::uint32_t label_unused = 2;    // no searched line names it
inline constexpr std::uint32_t label_dead = 4;      // named only from dead code

// The column of a label line's name where the line gives none.
inline constexpr std::uint32_t no_column = 0xffff;

// The page's data of the last run: its listing (`listing_name`, renumbered when it was), its
// label table and its analysis (the uses of the labels' names, procedures, calls, dead code).
Text page_data();

} // namespace morvane
