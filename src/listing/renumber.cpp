#include "listing/renumber.h"

#include "files/file_replace.h"
#include "files/line_files.h"
#include "listing/scanner.h"

namespace morvane {

std::vector<Integer> numbers_before_renumbering;

namespace {

// Where the renumbering raises its failures.
enum Position : int {
  new_number_overflow = 601,
};

constexpr int kept_head_length = number_field_start - 1;            // characters 1 to 18
constexpr int tail_start = number_field_start + number_field_width; // character 23 on
constexpr std::string_view new_number_form = "####";

void copy_line(std::string_view line) {
  write_item(scratch_file, line);
  end_line(scratch_file);
}

void write_renumbered(std::string_view line, Integer new_number) {
  write_numbered_line(scratch_file, left_part(line, kept_head_length), new_number_form, new_number,
                      part_from(line, tail_start));
}

// Before the summary line, each line `is_renumbered_line` takes gets the next new number, and its
// old one is kept; every other line is copied as read.
void copy_through_summary() {
  Integer new_number = 0;
  scanner.summary_position = 0;
  const CheckedInput listing = checked_input(listing_file);
  while (!summary_reached(scanner)) {
    const std::string_view line = read_checked_line(listing);
    scanner.summary_position = find_summary(line);
    const Integer old_number = summary_reached(scanner) ? 0 : read_renumbering_number(line);
    if (old_number == 0) {
      copy_line(line);
      continue;
    }
    new_number = count_up(new_number, new_number_overflow);
    numbers_before_renumbering.push_back(old_number);
    write_renumbered(line, new_number);
  }
}

void copy_rest() {
  while (!at_end(listing_file))
    copy_line(read_line(listing_file));
}

} // namespace

void renumber_listing() {
  numbers_before_renumbering.clear();
  open_listing();
  // What is read, to tell whether another program has put its own version in place meanwhile.
  const HostStatus listing_read = input_status(listing_file);
  NewFile scratch{HostFile{}, open_scratch_output("", scratch_file)};
  copy_through_summary();
  copy_rest();
  // The scratch file stays open: it is never opened again by its name, which others may take.
  scratch.file = detach_output(scratch_file);
  close_all();
  // The listing stays as it was until the whole renumbered text is in the scratch file.
  scanner.renumbered_listing = replace_file(scratch, listing_name, listing_read);
  scanner.listing_renumbered = true;
}

} // namespace morvane
