#include "support/host_faults.h"

namespace morvane::testing {

// WebAssembly under Node: real files through Node's own calls, but no processes of its own.
std::string missing_facility(Facility facility) {
  switch (facility) {
  case Facility::file_size_limit:
    return "a WebAssembly program under Node starts no child with a file size limit";
  case Facility::byte_arguments:
    return "Node passes arguments as UTF-8 text: bytes with no UTF-8 meaning cannot be passed";
  case Facility::byte_names:
    return "emscripten hands Node file names as UTF-8 text: other bytes cannot be a name";
  case Facility::fifos:
    return "emscripten's file system on Node makes a plain file where a FIFO is asked for";
  case Facility::mode_bits:
  case Facility::symbolic_links:
  case Facility::case_sensitive_names:
    return {};
  }
  return {};
}

} // namespace morvane::testing
