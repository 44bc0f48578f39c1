#pragma once

// Replacing a file by a new version without ever losing either.

#include "files/line_files.h"
#include "text/text_ops.h"

namespace morvane {

// Creates the first free one of TEMP.TXT, TEMP1.TXT, TEMP2.TXT, ... (with no last one) in
// `directory` ("" for the working directory) exclusively and opens it for output as
// `file_number`. Entries that exist under one of these names (a file, a directory, a link, a
// case variant) are left untouched. Returns the scratch file's path as resolved. The scratch
// file is this run's until `replace_file` puts it in place: an interruption removes it.
Text open_scratch_output(std::string_view directory, int file_number);

// Puts the complete text of the scratch file `scratch` (its output file detached, still open) in
// place of `target_path`, never losing the old text before the new one is in place. The scratch
// file takes a second name beside the target first. Where the host exchanges two names in one
// step, that name and the target's are exchanged, so that at every instant `target_path` holds
// either its old text or the whole new one; elsewhere the target is moved aside to a scratch
// name beside it, and the new file then takes its name by a rename that replaces nothing. The
// scratch file is worked on through its open file alone, never opened again by name. The new
// file takes the target's owner, group and permission bits as far as the process may set them
// (`host_take_owner_and_permissions`); a symbolic link at `target_path` is replaced by it.
// Failure 9 when the target is no longer the file `read` (another file, or changed since:
// identity, size or time of change differ), before the replace, or when another program saved
// it during the replace, whose save is then the target; 75 when it is read-only; 70 when
// another entry has taken the scratch file's name. When the two lie on different file systems
// the text goes through a second scratch file beside the target. On success no scratch name
// remains; on failure the scratch file keeps the new text. `scratch.file` is closed either way.
// Returns the identity of the file now in place, for whoever opens `target_path` again.
FileIdentity replace_file(NewFile &scratch, std::string_view target_path, const HostStatus &read);

// Deletes the scratch files this run has made and not yet put in place or deleted, and only
// those. For the host's handler of an interruption (a signal on POSIX): it allocates nothing,
// takes no lock and raises nothing.
void remove_scratch_files_at_interruption() noexcept;

// Leaves the scratch files this run has made where they are from now on: the run is over, and
// a scratch file that a failure left behind holds what was written.
void forget_scratch_files() noexcept;

// The files' reset for a new run: every line file closed, what it held unwritten dropped, and
// no scratch file left for an interruption to remove.
void reset_files() noexcept;

} // namespace morvane
