// A whole run on an arbitrary listing: the input is FUZZ.LST in a fresh directory and the tool
// runs on "fuzz". Whatever the bytes, the run must end in an orderly end or a numbered failure,
// and lose nothing:
// - the exit status is 0, 1 or a failure number the tool knows, and the console ends in the
//   orderly end or in the row "Error N at pgm-ctr: P" with N the exit status;
// - FUZZ.REF exists only after a run that succeeded; it is empty or ends in CR LF, its reference
//   rows hold at most 16 numbers, and every number in it is the number of a line of the listing
//   as the reference pass read it;
// - a renumbered listing holds the same lines with new numbers in characters 19 to 22 and CR LF
//   line ends; a failed run leaves the listing as it was, or, only once the renumbered text has
//   taken its place, wholly renumbered; a run that succeeded leaves no scratch file.
// Beyond these, the passes are worked through here a second way, plainly, from the lines as
// split_lines cuts them, and the console, exit status, listing and report must be the very ones
// that this model gives.

#include "fuzz_support.h"

#include "crossref/definitions.h"
#include "driver/main_sequence.h"
#include "listing/mnemonics.h"
#include "support/console_rows.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "text/text_ops.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace morvane::fuzz {

namespace {

const std::string listing_file = "FUZZ.LST";
const std::string report_file = "FUZZ.REF";
constexpr std::string_view marker = "Error(s) detected";
constexpr std::size_t longest_line = 32750;
constexpr int reference_budget = 30000;
constexpr int numbers_per_row = 16;
constexpr int page_lines = 60;

// A failure number a whole run on this host can end with.
bool is_failure_number(int status) {
  return std::find(failure::run_failures.begin(), failure::run_failures.end(), status) !=
         failure::run_failures.end();
}

const std::string banner = testing::banner();

// ---- The listing line format, read plainly

bool is_summary(std::string_view line) {
  const std::size_t at = line.find(marker);
  return at != std::string_view::npos && at + 1 >= 3;
}

std::string_view from_position(std::string_view line, std::size_t position) {
  return line.size() >= position ? line.substr(position - 1) : std::string_view{};
}

Real number_field_value(std::string_view line) {
  return text_value(from_position(line, 19).substr(0, 4));
}

// What a numbered line says: its number, first word and the text after that word.
struct NumberedLine {
  int number = 0;
  std::string first_word;
  std::string rest_text;
};

NumberedLine split_source(std::string_view line, int number) {
  std::string source(trim_leading_blanks(from_position(line, 24)));
  if (!source.empty() && source.front() == ';')
    source.clear();
  source += ' ';
  const std::size_t blank = source.find(' ');
  return {number, source.substr(0, blank), source.substr(blank + 1)};
}

std::string search_text_of(std::string_view line) {
  std::string source = upper_case(from_position(line, 24));
  source = source.substr(0, source.find(';'));
  std::string words(trim_leading_blanks(source));
  words += ' ';
  return words.substr(words.find(' '));
}

// ---- The passes, worked through plainly

// The lines the passes read, through the summary line, or the failure that ends the reading.
struct Pass {
  int failure = 0;
  std::vector<NumberedLine> numbered;
  std::vector<std::string> search_texts; // of each numbered line
  int label_count = 0;
  int out_of_order_count = 0;
};

Pass read_through_summary(const std::vector<std::string> &lines) {
  Pass pass;
  int highest = 0;
  for (const std::string &line : lines) {
    if (line.size() > longest_line) {
      pass.failure = 15;
      return pass;
    }
    const Real value = number_field_value(line);
    if (above_zero(value)) {
      int number = 0;
      if (!nearest_integer(value, number)) {
        pass.failure = 6;
        return pass;
      }
      if (highest < number)
        highest = number;
      else
        ++pass.out_of_order_count;
      pass.numbered.push_back(split_source(line, number));
      pass.search_texts.push_back(search_text_of(line));
      const std::string &word = pass.numbered.back().first_word;
      if (!word.empty() && !is_mnemonic(word))
        ++pass.label_count;
    }
    if (is_summary(line))
      return pass;
  }
  pass.failure = 62;
  return pass;
}

std::string new_number_field(int number) {
  std::string digits = std::to_string(number);
  if (digits.size() > 4)
    return "%" + digits;
  return std::string(4 - digits.size(), ' ') + digits;
}

struct Renumbered {
  int failure = 0;
  std::string text;
};

Renumbered renumber(const std::vector<std::string> &lines) {
  Renumbered result;
  int new_number = 0;
  bool after_summary = false;
  for (const std::string &line : lines) {
    if (line.size() > longest_line)
      return {15, {}};
    std::string written = line;
    if (!after_summary && is_summary(line)) {
      after_summary = true;
    } else if (!after_summary && line.size() > 18) {
      int old_number = 0;
      if (!nearest_integer(number_field_value(line), old_number))
        return {6, {}};
      if (old_number != 0) {
        if (++new_number > 32767)
          return {6, {}};
        written = line.substr(0, 18) + new_number_field(new_number) +
                  std::string(from_position(line, 23));
      }
    }
    result.text += written + "\r\n";
  }
  return result;
}

std::string print_form(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

// The report of the listing read by `pass`, its table sized for `table_size` labels.
std::string expected_report(const Pass &pass, int table_size) {
  const int refs_per_label = reference_budget / table_size;
  struct Entry {
    const NumberedLine *line;
    std::vector<int> references;
  };
  std::vector<Entry> entries;
  for (const NumberedLine &line : pass.numbered)
    if (!line.first_word.empty() && !is_mnemonic(line.first_word))
      entries.push_back({&line, {}});
  for (std::size_t k = 0; k < pass.numbered.size(); ++k) {
    const int number = pass.numbered[k].number;
    for (Entry &entry : entries) {
      // A line numbered 0 fills the first free place with 0, which leaves it free.
      if (number != 0 && pass.search_texts[k].find(entry.line->first_word) != std::string::npos &&
          static_cast<int>(entry.references.size()) < refs_per_label)
        entry.references.push_back(number);
    }
  }
  std::string report;
  int lines_on_page = page_lines;
  int page_count = 0;
  const auto start_page_when_full = [&] {
    if (lines_on_page < page_lines)
      return;
    if (page_count != 0)
      report += "\f\r\n";
    ++page_count;
    lines_on_page = 0;
  };
  // A row's numbers already stand on its line, so a form feed follows them there.
  const auto end_counted_line = [&] {
    start_page_when_full();
    report += "\r\n";
    ++lines_on_page;
  };
  for (const Entry &entry : entries) {
    start_page_when_full();
    const std::string &name = entry.line->first_word;
    report += name + std::string(14 - name.size() % 14, ' ') +
              std::string(classify_label(entry.line->rest_text)) + "defined in line" +
              print_form(entry.line->number) + "\r\n";
    ++lines_on_page;
    int on_row = 0;
    for (const int reference : entry.references) {
      const std::string digits = std::to_string(reference);
      report += std::string(5 - digits.size(), ' ') + digits;
      if (++on_row == numbers_per_row) {
        on_row = 0;
        end_counted_line();
      }
    }
    if (on_row != 0)
      end_counted_line();
    end_counted_line();
  }
  return report;
}

// ---- What the run must have left

struct Outcome {
  int status = 0;
  std::string console;
  bool has_listing = false;
  std::string listing;
  bool has_report = false;
  std::string report;
  std::vector<std::string> other_files;
};

// The console ends in the row "Error N at pgm-ctr: P" after `before`, N being the status.
void check_failure_console(const Outcome &run, const std::string &before) {
  const std::string start = before + "Error " + std::to_string(run.status) + " at pgm-ctr: ";
  check(run.console.size() > start.size() + 1 && run.console.compare(0, start.size(), start) == 0,
        "the console is not the failure report expected");
  check(run.console.back() == '\n', "the failure report does not end its row");
  const std::string position =
      run.console.substr(start.size(), run.console.size() - start.size() - 1);
  check(position.find_first_not_of("0123456789") == std::string::npos && position[0] != '0',
        "the failure position is not a positive number");
}

bool is_scratch_name(std::string_view name) {
  return name.starts_with("TEMP") && name.ends_with(".TXT");
}

// FUZZ.REF as its own format says, without the model: CR LF line ends, entries of a header line,
// rows of at most 16 five-place numbers that are line numbers of `pass`, and a blank line, with
// form feed lines between pages.
void check_report_form(const std::string &report, const Pass &pass) {
  check(report.empty() || report.ends_with("\r\n"), "the report does not end in CR LF");
  std::set<int> line_numbers;
  for (const NumberedLine &line : pass.numbered)
    line_numbers.insert(line.number);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = report.find("\r\n", at);
    lines.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  bool in_entry = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string line = lines[k];
    if (line == "\f")
      continue;
    if (!in_entry) {
      check(line.find("defined in line") != std::string::npos, "an entry has no header line");
      in_entry = true;
      continue;
    }
    if (line.empty()) {
      in_entry = false;
      continue;
    }
    if (line.back() == '\f') { // a row due on a new page: its own line end follows the form feed
      line.pop_back();
      check(k + 1 < lines.size() && lines[k + 1].empty(),
            "a form feed row is not followed by CR LF");
      ++k;
    }
    check(!line.empty() && line.size() % 5 == 0, "a reference row is not made of 5-place fields");
    check(line.size() / 5 <= numbers_per_row, "a reference row holds more than 16 numbers");
    for (std::size_t field = 0; field < line.size(); field += 5) {
      const std::string text = line.substr(field, 5);
      const std::size_t first_digit = text.find_first_not_of(' ');
      check(first_digit != std::string::npos &&
                text.find_first_not_of("0123456789", first_digit) == std::string::npos,
            "a reference field is not a number");
      check(line_numbers.count(std::stoi(text.substr(first_digit))) == 1,
            "a reference number is no line number of the listing");
    }
  }
  check(!in_entry, "the last entry has no blank line");
}

void check_run(const std::string &input, const Outcome &run) {
  check(run.status == 0 || run.status == 1 || is_failure_number(run.status),
        "the exit status is no orderly end and no failure number");
  check(!run.has_report || run.status == 0, "a report exists after a failed run");
  check(run.has_listing, "the listing is gone");
  const std::vector<std::string> lines = split_lines(input);
  const Pass counted = read_through_summary(lines);
  if (counted.failure != 0) {
    check(run.status == counted.failure, "the counting pass did not fail as expected");
    check_failure_console(run, banner + "Counting labels\n");
    check(run.listing == input, "a failed count changed the listing");
    check(!run.has_report && run.other_files.empty(), "a failed count left files behind");
    return;
  }
  const std::string counting_line =
      "Counting labels," + print_form(counted.label_count) + "labels found\n";
  if (counted.label_count == 0) {
    check(run.status == 0, "a listing without labels did not end in order");
    check(run.console == banner + counting_line + "\n" + listing_file +
                             " contains no labels, cross reference not neccessary.\n\n",
          "the no-labels console is wrong");
    check(run.listing == input && !run.has_report && run.other_files.empty(),
          "a listing without labels left other files than itself");
    return;
  }
  std::string console = banner + counting_line;
  std::string listing = input;
  if (counted.out_of_order_count != 0) {
    console += "Re-numbering " + listing_file + "\n";
    const Renumbered renumbered = renumber(lines);
    if (renumbered.failure != 0) {
      check(run.status == renumbered.failure, "the renumbering did not fail as expected");
      check_failure_console(run, console + "\n");
      check(run.listing == input, "a failed renumbering changed the listing");
      for (const std::string &name : run.other_files)
        check(is_scratch_name(name), "a failed renumbering left other files than its scratch");
      return;
    }
    listing = renumbered.text;
  }
  check(run.status == 0, "the run failed");
  check(run.console == console + "Reading label definitions\nReading label references\n",
        "the console of the run is wrong");
  check(run.listing == listing, "the listing is not the one expected");
  check(run.has_report && run.other_files.empty(), "the run left other files than its report");
  const Pass read = read_through_summary(split_lines(listing));
  check(read.failure == 0, "the renumbered listing cannot be read through");
  check_report_form(run.report, read);
  check(run.report == expected_report(read, std::max(counted.label_count, read.label_count)),
        "the report is not the one expected");
}

Outcome run_on(const std::string &input) {
  const std::string directory = make_scratch_directory();
  const int directory_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(directory_fd >= 0, "cannot open the scratch directory");
  write_whole_file(directory_fd, listing_file, input);
  Outcome run;
  std::ostringstream console;
  run.status = run_morvane("fuzz", directory, console, false);
  run.console = console.str();
  for (const std::string &name : entries_of(directory)) {
    if (name == listing_file) {
      run.has_listing = true;
      run.listing = read_whole_file(directory_fd, name);
    } else if (name == report_file) {
      run.has_report = true;
      run.report = read_whole_file(directory_fd, name);
    } else {
      run.other_files.push_back(name);
    }
  }
  close(directory_fd);
  remove_directory(directory);
  return run;
}

} // namespace

} // namespace morvane::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  morvane::load_mnemonics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace morvane::fuzz;
  const std::string input(reinterpret_cast<const char *>(data), size);
  check_run(input, run_on(input));
  return 0;
}
