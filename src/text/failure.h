#pragma once

// A run-time failure: the one way any operation of the tool reports that the run cannot go on.
// It is caught in four places: by the open checks, which turn it into "Unable to open "; by the
// silent recount after a renumbering, which leaves it for the definition pass to meet again; by
// the entry point, which reports it and ends the run; and by the page's export of the listing's
// lines, which stops where the passes stopped.

#include <array>

namespace morvane {

struct RunTimeFailure {
  int failure_number;   // 1 to 255: what went wrong
  int failure_position; // positive, distinct per raising place: where it was detected
};

// Raises the run-time failure `failure_number` detected at `failure_position`.
[[noreturn]] void raise_failure(int failure_number, int failure_position);

// Failure numbers used across the tool.
namespace failure {
inline constexpr int illegal_argument = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int index_out_of_range = 9;
inline constexpr int text_storage = 14;
inline constexpr int text_too_long = 15;
inline constexpr int file_not_open = 52;
inline constexpr int file_not_found = 53;
inline constexpr int wrong_direction = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_failure = 57;
inline constexpr int file_exists = 58;
inline constexpr int disk_full = 61;
inline constexpr int read_past_end = 62;
inline constexpr int bad_path = 64;
inline constexpr int no_file_handle = 67;
inline constexpr int no_such_drive = 68;
inline constexpr int write_protected = 70;
inline constexpr int drive_not_ready = 71;
inline constexpr int medium_error = 72;
inline constexpr int other_drive = 74;
inline constexpr int access_denied = 75;
inline constexpr int path_not_found = 76;

// The failure numbers a run can end with on every host. The others are 5 and 14, which only a
// fault of the tool itself could raise, and 68, 71 and 72, which only a Windows host reports.
inline constexpr std::array run_failures = {
    overflow,       out_of_memory,   index_out_of_range, text_too_long,  file_not_open,
    file_not_found, wrong_direction, file_already_open,  device_failure, file_exists,
    disk_full,      read_past_end,   bad_path,           no_file_handle, write_protected,
    other_drive,    access_denied,   path_not_found};
} // namespace failure

// Each source file raises from its own range of positions, so every place is told apart:
// text operations 100-199, numbers 200-249, line files 300-399, file replacement 400-449,
// console 450-499, listing scanner 500-599, renumbering 600-699, label table and definitions
// 700-749, references 750-799, report 800-899, driver 900-999.

} // namespace morvane
