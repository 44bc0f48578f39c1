#include "files/file_table.h"
#include "files/line_files.h"
#include "text/print_forms.h"

#include <algorithm>
#include <array>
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

namespace {

void write_form(LineFile &file, const FormBuffer &form) {
  for (std::size_t blanks = form.leading_blanks; blanks > 0;) {
    const std::size_t piece = std::min(blanks, zone_blanks.size());
    write_bytes(file, zone_blanks.substr(0, piece), write_using_refused);
    blanks -= piece;
  }
  write_bytes(file, form.text(), write_using_refused);
}

// Copies `bytes` to `to`; the position after them. An empty text may have no bytes at all.
char *put_bytes(char *to, std::string_view bytes) {
  if (!bytes.empty())
    std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

} // namespace

void write_using(int file_number, std::string_view pattern, Integer value) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_using_bad_number, write_using_not_open, write_using_wrong_direction});
  write_form(file, patterned_form_buffer(pattern, value));
}

// The forms are copied side by side into one piece, written at once: the bytes are those of the
// forms one after another, and the block fills at the same byte, with the same failure
// position. A pattern wider than a form buffer is written form by form.
void write_using_each(int file_number, std::string_view pattern, std::span<const Integer> values) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_using_bad_number, write_using_not_open, write_using_wrong_direction});
  constexpr std::size_t form_room = FormBuffer{}.buffer.size();
  if (pattern.size() > form_room) {
    for (const Integer value : values)
      write_using(file_number, pattern, value);
    return;
  }
  std::array<char, 16 * form_room> piece;
  std::size_t length = 0;
  for (const Integer value : values) {
    const FormBuffer form = patterned_form_buffer(pattern, value);
    const std::string_view text = form.text();
    if (length + text.size() > piece.size()) {
      write_bytes(file, {piece.data(), length}, write_using_refused);
      length = 0;
    }
    copy_short(piece.data() + length, text.data(), text.size());
    length += text.size();
  }
  if (length != 0)
    write_bytes(file, {piece.data(), length}, write_using_refused);
}

void end_line(int file_number) {
  LineFile &file = open_file(file_number, Direction::output,
                             {end_line_bad_number, end_line_not_open, end_line_wrong_direction});
  write_bytes(file, "\r\n", end_line_refused);
  file.column = 0;
}

// A line that fits in front of the block's end is copied there in one go, as the four writes
// would copy it; one that fills the block is written piece by piece, so that the block is
// written out, and a failure raised, where those writes meet it (workload 2: 93.8 M instructions
// a run before, 89.8 M after).
void write_numbered_line(int file_number, std::string_view head, std::string_view pattern,
                         Integer value, std::string_view tail) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_item_bad_number, write_item_not_open, write_item_wrong_direction});
  const FormBuffer form = patterned_form_buffer(pattern, value);
  const std::string_view number = form.text();
  constexpr std::string_view line_end = "\r\n";
  const std::size_t size =
      head.size() + form.leading_blanks + number.size() + tail.size() + line_end.size();
  if (size < block_size - file.held_end) {
    char *to = put_bytes(file.buffer.data() + file.held_end, head);
    std::memset(to, blank, form.leading_blanks);
    to = put_bytes(to + form.leading_blanks, number);
    put_bytes(put_bytes(to, tail), line_end);
    file.held_end += size;
    file.column = 0;
    return;
  }
  write_bytes(file, head, write_item_refused);
  write_form(file, form);
  write_bytes(file, tail, write_item_refused);
  write_bytes(file, line_end, end_line_refused);
  file.column = 0;
}

// As `write_numbered_line`: one copy when the line fits in front of the block's end, the six
// writes otherwise (workload 1: 42.7 M instructions a run before, 41.8 M after).
void write_zoned_line(int file_number, std::string_view first, std::string_view second,
                      std::string_view third, Integer value) {
  LineFile &file =
      open_file(file_number, Direction::output,
                {write_item_bad_number, write_item_not_open, write_item_wrong_direction});
  const auto zone_column = static_cast<std::uint16_t>(file.column + first.size());
  const std::string_view zone = zone_blanks.substr(0, zone_width - zone_column % zone_width);
  const FormBuffer form = print_form_buffer(value);
  const std::string_view number = form.text();
  constexpr std::string_view line_end = "\r\n";
  const std::size_t size =
      first.size() + zone.size() + second.size() + third.size() + number.size() + line_end.size();
  if (size < block_size - file.held_end) {
    char *const to = file.buffer.data() + file.held_end;
    put_bytes(put_bytes(put_bytes(put_bytes(put_bytes(put_bytes(to, first), zone), second), third),
                        number),
              line_end);
    file.held_end += size;
    file.column = 0;
    return;
  }
  write_item(file_number, first);
  next_zone(file_number);
  write_item(file_number, second);
  write_item(file_number, third);
  write_number(file_number, value);
  end_line(file_number);
}

} // namespace morvane
