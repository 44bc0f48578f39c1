#include "analysis/searched_lines.h"

#include "files/line_files.h"
#include "listing/file_numbers.h"
#include "listing/scanner.h"
#include "text/failure.h"

namespace morvane {

namespace {

// The renumbering writes a number from 10,000 on as "%" and five digits in characters 19 to 24.
constexpr int first_number_past_report = 10000;
constexpr std::size_t past_report_field_width = number_field_width + past_report_shift;
constexpr auto number_field_offset = static_cast<std::size_t>(number_field_start - 1);

// Whether `line` holds "%" and the five digits of `number` in characters 19 to 24.
bool holds_past_report_number(std::string_view line, int number) {
  if (number < first_number_past_report ||
      line.size() < number_field_offset + past_report_field_width ||
      line[number_field_offset] != '%')
    return false;
  int value = 0;
  for (std::size_t at = number_field_offset + 1; at < number_field_offset + past_report_field_width;
       ++at) {
    const char digit = line[at];
    if (digit < '0' || digit > '9')
      return false;
    value = value * 10 + (digit - '0');
  }
  return value == number;
}

void keep_line(SearchedLines &lines, SearchedLine line, std::string_view text) {
  line.start = static_cast<std::uint32_t>(lines.bytes.size());
  line.length = static_cast<std::uint32_t>(text.size());
  lines.bytes += text;
  lines.lines.push_back(line);
}

// A line past 9,999 kept with its number fitted in four characters.
void keep_past_report_line(SearchedLines &lines, SearchedLine line, std::string_view text) {
  const std::size_t start = lines.bytes.size();
  lines.bytes += text.substr(0, number_field_offset);
  lines.bytes += "   1";
  lines.bytes += text.substr(number_field_offset + past_report_field_width);
  line.start = static_cast<std::uint32_t>(start);
  line.length = static_cast<std::uint32_t>(lines.bytes.size() - start);
  lines.lines.push_back(line);
}

// Every line of the listing through the summary line. A line past 9,999 is one whose "%" number
// follows the number of the line numbered last, in a listing the run renumbered: a line that held
// such a field before and was copied as read follows no line 9,999.
void read_lines(SearchedLines &lines) {
  open_listing();
  const CheckedInput listing = checked_input(listing_file);
  const bool renumbered = scanner.listing_renumbered;
  int last_number = 0; // of the last line numbered 1 or more, past 9,999 too
  for (bool summary_read = false; !summary_read;) {
    const std::string_view text = read_checked_line(listing);
    const LineNumber number = read_line_number(text);
    const std::uint32_t index = lines.line_count++;
    summary_read = find_summary(text) >= summary_threshold;
    if (number.is_numbered) {
      last_number = number.value > 0 ? number.value : last_number;
      keep_line(lines, {index, number.value, false, summary_read}, text);
    } else if (renumbered && !summary_read && holds_past_report_number(text, last_number + 1)) {
      ++last_number;
      keep_past_report_line(lines, {index, static_cast<Integer>(last_number), true}, text);
    }
  }
}

} // namespace

SearchedLines read_searched_lines() {
  SearchedLines lines;
  try {
    read_lines(lines);
  } catch (const RunTimeFailure &) {
    // The lines up to the one the passes fail on, as they would read them.
  }
  close_all_quietly();
  return lines;
}

} // namespace morvane
