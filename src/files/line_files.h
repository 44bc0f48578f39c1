#pragma once

// Line files: files named by a small number (1 or 2), read line by line and written item by item.
// Paths are resolved with `resolve_path`. Every failure is a run-time failure by number. The
// table of files and closing are in file_table.cpp, the rest in line_reading.cpp,
// line_writing.cpp, output_opening.cpp (opening for output) and file_entries.cpp (delete, rename).

#include "files/host_files.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "text/text_ops.h"

#include <span>

namespace morvane {

// Opens the existing file `path` for reading as `file_number`.
void open_input(std::string_view path, int file_number);

// Creates or empties `path` and opens it for writing as `file_number`. Only a regular file of
// that name is emptied; a symbolic link, FIFO, device or directory of that name fails with 75
// without being written through or waited on.
void open_output(std::string_view path, int file_number);

// Opens `path` for writing as `file_number` as `open_output` does, but leaves the contents of an
// existing file alone: for a trial open, after which the file is deleted, so that a file that
// shares its contents with another name (a hard link) loses nothing under that name.
void open_output_keeping_contents(std::string_view path, int file_number);

// A file made by `create_new_file`: open for writing and reading, and its path as resolved.
struct NewFile {
  HostFile file;
  Text resolved_path;
};

// Creates the new file `path` exclusively, following no symbolic link. Returns 0 with `created`
// open, 58 when an entry of that name or a case variant of it exists, or the failure number of
// the host; raises nothing, so that a caller may create a file with interruptions held back.
[[nodiscard]] int create_new_file(std::string_view path, NewFile &created);

// Opens `created`, made by `create_new_file`, for writing as `file_number`, which then owns it.
// A file number that is not free is refused and the new file deleted again.
void open_new_output(NewFile &created, int file_number);

// Writes out what the output file `file_number` holds and hands its host file over to the
// caller, still open; the number is free afterwards. A failed write-out raises as `close_all`
// would, with the file closed.
HostFile detach_output(int file_number);

// What the host knows of the file that the input file `file_number` reads: the file itself,
// whatever name led to it.
HostStatus input_status(int file_number);

// Closes every open file, writing out what is held for output files first.
void close_all();

// Closes every open file after writing out what can be written; raises nothing. For the ways out
// of a run.
void close_all_quietly() noexcept;

// Closes every open file once `raised` has been raised, writing out what is held for output
// files first. Returns the failure the run ends with: `raised`, or the failure of that
// write-out, since written item by item the held output would have failed before `raised`.
RunTimeFailure close_all_after_failure(const RunTimeFailure &raised) noexcept;

// Deletes the ordinary file `path`.
void delete_file(std::string_view path);

// Deletes the ordinary file `path` as `delete_file` does, but never the file `kept` names: where
// the host's delete of one name may take the file's other names with it, a `path` that names the
// same file as `kept` fails with 75 and stays.
void delete_file_sparing(std::string_view path, std::string_view kept);

// Deletes `path` when it is a symbolic link, leaving what it points at untouched; does nothing
// when it is anything else or nothing.
void delete_if_link(std::string_view path);

// Renames `old_path` to `new_path`; failure 58, touching nothing, when `new_path` or a case
// variant of it exists. No pass renames today: the renumbering puts its scratch file in the
// listing's place with `replace_file`.
void rename_file(std::string_view old_path, std::string_view new_path);

// The next line of `file_number` without its line end. The text stays valid until the next
// `read_line` or `at_end` of that file.
std::string_view read_line(int file_number);

// What the line files keep of one file (files/file_table.h).
struct LineFile;

// The input file `file_number`, checked once as `read_line` checks it, for a pass that reads it
// line after line while it stays open.
struct CheckedInput {
  LineFile *file;
};

// `file_number` checked as `read_line` checks it: the same failures at the same positions.
CheckedInput checked_input(int file_number);

// The next line of the file `input` names, as `read_line` reads it, without checking its number
// again.
std::string_view read_checked_line(CheckedInput input);

// Where a line of an input file starts, and the byte that ends the file's lines as decided when
// the reading came there (0 while not decided): a later reading of the same file can go on from
// there with `go_to_line`.
struct LinePlace {
  std::int64_t offset = 0;
  char line_end = 0;
};

// What the host knows of the file `input` reads, as `input_status` tells it; false, raising
// nothing, when the host cannot tell.
[[nodiscard]] bool find_input_status(CheckedInput input, HostStatus &status);

// The place of the next line of the file `input` names.
LinePlace next_line_place(CheckedInput input);

// Goes on reading the file `input` names at `place`, taken by `next_line_place` in an earlier
// reading of the same file, as if that reading had read up to there.
void go_to_line(CheckedInput input, LinePlace place);

// True when nothing more can be read from `file_number` (its end, or a 1Ah byte, is next).
bool at_end(int file_number);

// Appends the bytes of `text` to the current line of `file_number`.
void write_item(int file_number, std::string_view text);

// Blanks up to the next 14-column zone edge: always 1 to 14 of them.
void next_zone(int file_number);

// `value` in its print form.
void write_number(int file_number, Integer value);

// `value` in the patterned form of `pattern` ("#####").
void write_using(int file_number, std::string_view pattern, Integer value);

// Each of `values` in the patterned form of `pattern`, as `write_using` one after another writes
// them, and failing as the first of those would.
void write_using_each(int file_number, std::string_view pattern, std::span<const Integer> values);

// CR LF.
void end_line(int file_number);

// `head`, `value` in the patterned form of `pattern`, `tail` and CR LF: what `write_item`,
// `write_using`, `write_item` and `end_line` one after another write, failing as they would.
void write_numbered_line(int file_number, std::string_view head, std::string_view pattern,
                         Integer value, std::string_view tail);

// `first`, blanks to the next zone edge, `second`, `third`, `value` in its print form and CR LF:
// what `write_item`, `next_zone`, `write_item`, `write_item`, `write_number` and `end_line` one
// after another write, failing as they would.
void write_zoned_line(int file_number, std::string_view first, std::string_view second,
                      std::string_view third, Integer value);

} // namespace morvane
