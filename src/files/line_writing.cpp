#include "files/file_table.h"
#include "files/line_files.h"
#include "text/print_forms.h"

#include <algorithm>
#include <cstring>

// Writing a line file: items copied into the held block, which is written out when it fills.

namespace morvane {

namespace {

constexpr int zone_width = 14;
constexpr std::string_view zone_blanks = "              ";
static_assert(zone_blanks.size() == zone_width);

// Most items are a few bytes (a number's form, a line end): they are copied in two overlapping
// pieces of a fixed size, plain moves, since a call to memcpy costs more than such a copy.
constexpr std::size_t short_item = 16;

template <std::size_t piece> void copy_in_two(char *to, const char *from, std::size_t size) {
  std::memcpy(to, from, piece);
  std::memcpy(to + size - piece, from + size - piece, piece);
}

void copy_short(char *to, const char *from, std::size_t size) {
  if (size >= 8)
    copy_in_two<8>(to, from, size);
  else if (size >= 4)
    copy_in_two<4>(to, from, size);
  else if (size >= 2)
    copy_in_two<2>(to, from, size);
  else if (size == 1)
    *to = *from;
}

// An item that fits in front of the block's end is only copied; one that fills the block has it
// written out.
void write_bytes(LineFile &file, std::string_view bytes, LineFilePosition position) {
  file.column = static_cast<std::uint16_t>(file.column + bytes.size());
  if (bytes.size() < block_size - file.held_end) {
    char *const to = file.buffer.data() + file.held_end;
    if (bytes.size() <= short_item)
      copy_short(to, bytes.data(), bytes.size());
    else
      std::memcpy(to, bytes.data(), bytes.size());
    file.held_end += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    const std::size_t piece = std::min(block_size - file.held_end, bytes.size());
    std::memcpy(file.buffer.data() + file.held_end, bytes.data(), piece);
    file.held_end += piece;
    bytes.remove_prefix(piece);
    if (file.held_end < block_size)
      continue;
    const int failure_number = write_out(file);
    if (failure_number != 0)
      raise_failure(failure_number, position);
  }
}

} // namespace

void write_item(int file_number, std::string_view text) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_item_bad_number, write_item_not_open, write_item_wrong_direction});
  write_bytes(file, text, write_item_refused);
}

void next_zone(int file_number) {
  LineFile &file = open_file(file_number, Direction::output,
                             {next_zone_bad_number, next_zone_not_open, next_zone_wrong_direction});
  const std::size_t blanks = zone_width - file.column % zone_width;
  write_bytes(file, zone_blanks.substr(0, blanks), next_zone_refused);
}

void write_number(int file_number, Integer value) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_number_bad_number, write_number_not_open, write_number_wrong_direction});
  write_bytes(file, print_form_buffer(value).text(), write_number_refused);
}

void write_using(int file_number, std::string_view pattern, Integer value) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_using_bad_number, write_using_not_open, write_using_wrong_direction});
  const FormBuffer form = patterned_form_buffer(pattern, value);
  for (std::size_t blanks = form.leading_blanks; blanks > 0;) {
    const std::size_t piece = std::min(blanks, zone_blanks.size());
    write_bytes(file, zone_blanks.substr(0, piece), write_using_refused);
    blanks -= piece;
  }
  write_bytes(file, form.text(), write_using_refused);
}

void end_line(int file_number) {
  LineFile &file = open_file(file_number, Direction::output,
                             {end_line_bad_number, end_line_not_open, end_line_wrong_direction});
  write_bytes(file, "\r\n", end_line_refused);
  file.column = 0;
}

} // namespace morvane
