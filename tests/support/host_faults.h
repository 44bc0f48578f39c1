#pragma once

// The faults a test makes with what the host offers: a read-only file, another file system, and
// the facilities some hosts lack. Each host has its own implementation beside this header
// (host_faults_posix.cpp, host_faults_win32.cpp; WebAssembly under Node takes the POSIX one),
// which also makes and removes the tests' directories (temp_dir.h) and runs a child process with
// a file size limit (file_size_limit.h); what each host lacks is in host_facilities_posix.cpp,
// host_facilities_win32.cpp and host_facilities_wasm.cpp.

#include <string>

namespace morvane::testing {

// Makes `path` read-only the way the host marks it: no write permission bits, or the read-only
// attribute.
void make_read_only(const std::string &path);

// Makes a FIFO (a named pipe) at `path`, on a host that has `Facility::fifos`.
void make_fifo(const std::string &path);

// Gives the file `path` the further name `link`: a hard link.
void make_hard_link(const std::string &path, const std::string &link);

// A host facility that some faults need.
enum class Facility {
  file_size_limit,      // a child process whose files may not grow past a limit: a full disk
  mode_bits,            // permission bits that a file keeps and a copy is given
  symbolic_links,       // links that the tests may make
  case_sensitive_names, // names told apart by case, so that a name resolves to a case variant
  byte_arguments,       // program arguments passed as bytes, whatever they are
  byte_names,           // file names of any bytes, not only UTF-8 ones
  fifos,                // named pipes made in a directory as files are
};

// Why this host lacks `facility`, "" when it has it. A test that needs it skips with this.
std::string missing_facility(Facility facility);

// Skips the running test, saying why, when this host lacks `facility`.
#define MORVANE_SKIP_WITHOUT(facility)                                                             \
  if (const std::string why = ::morvane::testing::missing_facility(facility); !why.empty())        \
  GTEST_SKIP() << why

// A directory on another file system than the temporary files, for a rename across file
// systems; "" when the host offers none.
std::string other_file_system_root();

} // namespace morvane::testing
