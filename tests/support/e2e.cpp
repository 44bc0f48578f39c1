#include "support/e2e.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef MORVANE_BINARY
#define MORVANE_BINARY "morvane"
#endif
#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif
// A cross-built tool runs through the emulator, given as its words separated by blanks.
#ifndef MORVANE_EMULATOR
#define MORVANE_EMULATOR ""
#endif

namespace morvane::testing {

namespace {

std::string make_temp_dir(const std::string &parent) {
  std::string pattern = parent + "/morvane-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed in " + parent);
  return pattern;
}

std::string temp_root() {
  const char *root = std::getenv("TMPDIR");
  return root != nullptr && *root != '\0' ? root : "/tmp";
}

} // namespace

TempDir::TempDir() : path(make_temp_dir(temp_root())) {}

TempDir::TempDir(const std::string &parent) : path(make_temp_dir(parent)) {}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> files_in(const std::string &directory) {
  std::map<std::string, std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      files[name] = read_file(entry.path().string());
    else
      files[name] = "<directory>";
  }
  return files;
}

RunResult run_tool(const std::string &directory, const std::vector<std::string> &arguments,
                   long file_size_limit) {
  int out[2];
  if (pipe(out) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(directory.c_str()) != 0)
      _exit(126);
    if (file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(file_size_limit),
                         static_cast<rlim_t>(file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<std::string> copies = tool_command();
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &argument : copies)
      argv.push_back(argument.data());
    const std::string program = copies.front();
    argv.push_back(nullptr);
    // A run that hangs ends with SIGALRM instead of holding up the whole suite.
    constexpr unsigned longest_run_seconds = 120;
    alarm(longest_run_seconds);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  RunResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    result.console.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::vector<std::string> tool_command() {
  std::vector<std::string> words;
  std::istringstream emulator(MORVANE_EMULATOR);
  for (std::string word; emulator >> word;)
    words.push_back(word);
  words.push_back(MORVANE_BINARY);
  return words;
}

std::string banner() {
  return "MORVANE.EXE - a cross referencer for The Pellock Assembler.\n"
         "\n"
         "Morvane release " MORVANE_VERSION "\n"
         "Written by the Morvane developers.\n"
         "\n";
}

std::string listing_line(std::string_view number_field, std::string_view source,
                         std::string_view code) {
  std::string line(code);
  line.resize(18, ' ');
  line += number_field;
  if (!source.empty()) {
    line += ' ';
    line += source;
  }
  return line;
}

std::string listing_line(int number, std::string_view source, std::string_view code) {
  char field[16];
  std::snprintf(field, sizeof field, "%4d", number);
  return listing_line(field, source, code);
}

std::string summary_line() {
  return "    0 Error(s) detected\r\n";
}

std::string crlf_lines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\r\n";
  return text;
}

} // namespace morvane::testing
