#include "fuzz_support.h"

#include "text/failure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::fuzz {

namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char end_of_data = '\x1a';

} // namespace

std::vector<std::string> split_lines(std::string_view bytes) {
  const std::string_view data = bytes.substr(0, bytes.find(end_of_data));
  // Only the data before the 1Ah byte decides, so a CR behind it leaves LF as the line end.
  const bool ends_by_carriage_return = data.find(carriage_return) != std::string_view::npos;
  const char line_end = ends_by_carriage_return ? carriage_return : line_feed;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < data.size()) {
    // Without a further line end, find gives npos and the minimum makes the rest the last line.
    // "A\r\nB" gives "A" with end 1, skips the LF at 2, then gives "B" from 3 to 4.
    const std::size_t end = std::min(data.find(line_end, at), data.size());
    lines.emplace_back(data.substr(at, end - at));
    at = end + 1;
    if (ends_by_carriage_return && at < data.size() && data[at] == line_feed)
      ++at;
  }
  return lines;
}

bool nearest_integer(Real value, int &result) {
  try {
    result = round_to_integer(value);
    return true;
  } catch (const RunTimeFailure &) {
    return false;
  }
}

std::string make_scratch_directory() {
  struct stat status {};
  const bool has_shm = stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode);
  std::string pattern = std::string(has_shm ? "/dev/shm" : "/tmp") + "/morvane-fuzz-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr)
    fail("mkdtemp failed");
  return pattern;
}

void remove_directory(const std::string &path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

const ProcessScratch &process_scratch() {
  static const ProcessScratch scratch = [] {
    ProcessScratch made{make_scratch_directory(), -1};
    made.fd = open(made.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(made.fd >= 0, "cannot open the scratch directory");
    return made;
  }();
  // Registered once `scratch` is made, so it runs before `scratch` is destroyed.
  static const bool removed_at_exit =
      std::atexit([] { remove_directory(process_scratch().path); }) == 0;
  check(removed_at_exit, "cannot register the scratch directory's removal");
  return scratch;
}

void write_whole_file(int directory_fd, const std::string &name, std::string_view bytes) {
  const int fd = openat(directory_fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  check(fd >= 0, "cannot create the input file");
  while (!bytes.empty()) {
    // write may take only part of the bytes, so the loop drops what was taken and goes on with the
    // rest.
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR)
      continue;
    check(count > 0, "cannot write the input file");
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  close(fd);
}

std::string read_whole_file(int directory_fd, const std::string &name) {
  const int fd = openat(directory_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
  check(fd >= 0, "cannot open a file to read it back");
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t count = read(fd, block, sizeof block);
    if (count < 0 && errno == EINTR)
      continue;
    check(count >= 0, "cannot read a file back");
    if (count == 0)
      break;
    bytes.append(block, static_cast<std::size_t>(count));
  }
  close(fd);
  return bytes;
}

std::vector<std::string> entries_of(const std::string &path) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no specified order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void fail(std::string_view what) {
  // A string_view need not end in a null byte, so the precision bounds what is printed.
  std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

} // namespace morvane::fuzz
