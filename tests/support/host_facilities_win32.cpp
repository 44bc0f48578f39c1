#include "support/host_faults.h"

namespace morvane::testing {

std::string missing_facility(Facility facility) {
  switch (facility) {
  case Facility::file_size_limit:
    return "Windows has no file size limit for a child process to make a disk full";
  case Facility::mode_bits:
    return "Windows files have a read-only attribute, no permission bits";
  case Facility::symbolic_links:
    return "making symbolic links on Windows needs a privilege the tests do not assume";
  case Facility::byte_arguments:
    return "Windows passes arguments as UTF-16: bytes with no UTF-8 meaning cannot be passed";
  case Facility::byte_names:
    return "Windows names files in UTF-16: bytes with no UTF-8 meaning cannot be a name";
  case Facility::fifos:
    return "Windows has no FIFOs in its directories: its named pipes live apart from files";
  case Facility::case_sensitive_names:
    return "Windows file systems ignore case themselves: every existing name is found as written";
  }
  return {};
}

} // namespace morvane::testing
