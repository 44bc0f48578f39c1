#include "files/paths.h"

#include "files/host_files.h"

namespace morvane {

namespace {

bool entry_exists(const Text &path) {
  HostStatus status;
  return host_path_status(path, Links::not_followed, status) == 0;
}

// The name in `directory` (a path as far as resolved, "" for the working directory) that
// matches `name` ignoring case, the first in byte order; "" when none does.
Text case_variant_in(const Text &directory, std::string_view name) {
  Text best;
  for (const Text &candidate : host_directory_names(directory)) {
    if (!names_match_ignoring_case(candidate, name))
      continue;
    if (best.empty() || candidate < best)
      best = candidate;
  }
  return best;
}

} // namespace

bool names_match_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto a_byte = static_cast<unsigned char>(a[i]);
    const auto b_byte = static_cast<unsigned char>(b[i]);
    if (upper_case_byte(a_byte) != upper_case_byte(b_byte))
      return false;
  }
  return true;
}

Text resolve_path(std::string_view path) {
  Text resolved;
  resolved.reserve(path.size());
  std::size_t start = 0;
  const std::string_view separators = host_path_separators();
  if (!path.empty() && separators.find(path.front()) != std::string_view::npos) {
    resolved = path.front();
    start = 1;
  }
  while (start <= path.size()) {
    const std::size_t slash = path.find_first_of(separators, start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view component = path.substr(start, end - start);
    const Text directory = resolved;
    resolved += component;
    // "." and ".." always exist; an empty component (a doubled or final separator) names no
    // entry.
    if (!component.empty() && !entry_exists(resolved)) {
      const Text variant = case_variant_in(directory, component);
      if (variant.empty()) {
        resolved += path.substr(end);
        return resolved;
      }
      resolved.replace(directory.size(), component.size(), variant);
    }
    if (slash == std::string_view::npos)
      return resolved;
    resolved += path[slash];
    start = slash + 1;
  }
  return resolved;
}

} // namespace morvane
