#include "page/page_data.h"

#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/scanner.h"
#include "text/failure.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace morvane {

namespace {

// The listing's lines as the passes read them: where each starts, its length and number.
struct ListingLines {
  std::vector<std::uint32_t> start;
  std::vector<std::uint16_t> length;
  std::vector<std::uint16_t> number;
  bool cut_short = false;
};

ListingLines read_listing_lines(std::string_view path) {
  ListingLines lines;
  try {
    open_input(path, listing_file);
    const CheckedInput input = checked_input(listing_file);
    while (!at_end(listing_file)) {
      const auto start = static_cast<std::uint32_t>(next_line_place(input).offset);
      const std::string_view line = read_checked_line(input);
      const LineNumber number = read_line_number(line);
      lines.start.push_back(start);
      lines.length.push_back(static_cast<std::uint16_t>(line.size()));
      lines.number.push_back(static_cast<std::uint16_t>(number.is_numbered ? number.value : 0));
    }
  } catch (const RunTimeFailure &) {
    // The lines read so far are the ones the passes read before the same failure, which the
    // run has reported.
    lines.cut_short = true;
  }
  close_all_quietly();
  return lines;
}

std::uint32_t kind_code(std::string_view kind) {
  constexpr std::array kinds{data_kind, procedure_kind, equate_kind, code_kind};
  const auto *const found = std::find(kinds.begin(), kinds.end(), kind);
  return found == kinds.end() ? 0 : static_cast<std::uint32_t>(found - kinds.begin() + 1);
}

void put_u16(Text &data, std::uint32_t value) {
  data += static_cast<char>(value & 0xff);
  data += static_cast<char>((value >> 8) & 0xff);
}

void put_u32(Text &data, std::uint32_t value) {
  put_u16(data, value & 0xffff);
  put_u16(data, value >> 16);
}

// Zero bytes up to the next multiple of 4.
void align(Text &data) {
  while (data.size() % 4 != 0)
    data += '\0';
}

std::vector<std::uint16_t> used_references(int entry) {
  std::vector<std::uint16_t> lines;
  for (int j = 1; j <= label_table.refs_per_label; ++j)
    if (const Integer reference = reference_line(entry, j); reference != 0)
      lines.push_back(static_cast<std::uint16_t>(reference));
  return lines;
}

void put_lines(Text &data, const ListingLines &lines) {
  for (const std::uint32_t start : lines.start)
    put_u32(data, start);
  for (const std::uint16_t length : lines.length)
    put_u16(data, length);
  align(data);
  for (const std::uint16_t number : lines.number)
    put_u16(data, number);
  align(data);
}

void put_labels(Text &data, int entries, const std::vector<std::vector<std::uint16_t>> &refs) {
  std::uint32_t name_offset = 0;
  for (int entry = 1; entry <= entries; ++entry) {
    const std::size_t index = entry_index(entry);
    const auto name_length = static_cast<std::uint32_t>(label_table.label_name[index].size());
    put_u32(data, name_offset);
    put_u32(data, name_length);
    put_u32(data, kind_code(label_table.label_kind[index]));
    put_u32(data, static_cast<std::uint32_t>(label_table.definition_line[index]));
    name_offset += name_length;
  }
  std::uint32_t first = 0;
  for (const std::vector<std::uint16_t> &lines : refs) {
    put_u32(data, first);
    first += static_cast<std::uint32_t>(lines.size());
  }
  put_u32(data, first);
  for (const std::vector<std::uint16_t> &lines : refs)
    for (const std::uint16_t line : lines)
      put_u16(data, line);
  align(data);
}

} // namespace

Text page_data(std::string_view path, int entry_count) {
  const ListingLines lines = read_listing_lines(path);
  const int entries = std::clamp(entry_count, 0, label_table.capacity);
  std::vector<std::vector<std::uint16_t>> refs;
  std::size_t reference_count = 0;
  std::size_t name_bytes = 0;
  for (int entry = 1; entry <= entries; ++entry) {
    refs.push_back(used_references(entry));
    reference_count += refs.back().size();
    name_bytes += label_table.label_name[entry_index(entry)].size();
  }
  Text data;
  for (const std::size_t field :
       {std::size_t{page_data_magic}, lines.start.size(), static_cast<std::size_t>(entries),
        reference_count, std::size_t{0}, name_bytes,
        std::size_t{lines.cut_short ? lines_cut_short : 0}, std::size_t{0}})
    put_u32(data, static_cast<std::uint32_t>(field));
  put_lines(data, lines);
  put_labels(data, entries, refs);
  for (int entry = 1; entry <= entries; ++entry)
    data += label_table.label_name[entry_index(entry)];
  return data;
}

} // namespace morvane
