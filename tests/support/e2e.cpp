/*
 * Supplies what surrounds a tool run: a temporary directory that removes itself, file reading and
 * writing, and builders for listing text. A test makes a TempDir, writes a listing put together by
 * listing_line, crlf_lines and summary_line, runs the tool, then compares files_in with an
 * expected map. Files are opened in binary mode, so line ends and control bytes are compared as
 * stored.
 */
#include "support/e2e.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif

namespace morvane::testing {

TempDir::TempDir() : path(make_temp_dir(temp_root())) {}

TempDir::TempDir(const std::string &parent) : path(make_temp_dir(parent)) {}

TempDir::~TempDir() {
  remove_tree(path);
}

void write_file(const std::filesystem::path &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  // An empty file sets the failure state of `bytes` here, but str() still returns an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> files_in(const std::string &directory) {
  std::map<std::string, std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Links are tested first because is_regular_file follows them and would lead to the target's
    // contents being listed.
    if (entry.is_symlink())
      files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      files[name] = read_file(entry.path().string());
    else
      files[name] = "<directory>";
  }
  return files;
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
  // Pads short code with blanks and cuts long code, so the number starts in column 19.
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
  // 5 becomes "   5"; a number of five digits or more widens the field.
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
