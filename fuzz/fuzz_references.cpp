// The fast reference pass against the plain one on listings made from the input: a few names
// built from few letters, so they overlap and repeat, most short and some longer than the
// matcher compares, some in small letters, some holding ";"; entries that share names; lines
// that mention them in capitals and small letters, before and after comments, with every kind
// of number field. Both passes must fill the same reference_lines for every entry, and fail,
// if they fail, with the same number.

#include "fuzz_support.h"

#include "crossref/label_table.h"
#include "crossref/references.h"
#include "driver/run_state.h"
#include "files/host_files.h"
#include "files/line_files.h"
#include "listing/scanner.h"
#include "support/plain_reference_pass.h"
#include "text/failure.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace morvane::fuzz {

namespace {

const std::string listing_path = "REFS.LST";

// Capitals mostly, so names overlap; a small letter, two accented ones (small and capital), a
// ";", a tab and a digit.
constexpr std::string_view name_letters = "ABABCab;\t1\x84\x8e";
constexpr std::string_view separators = "  ,+[];\t";
constexpr std::string_view number_fields[] = {" 0.4", "-0.3", "  -3", "    ", " 1E9", "&H10",
                                              "12AB", "32E3", "   0", "  .6", "1E-1", "-1E9"};

// Mostly short names; one in eight longer than the matcher compares, up to 40 bytes.
std::string make_name(FuzzedDataProvider &input) {
  std::string name;
  const int length = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegralInRange(30, 40)
                                                             : input.ConsumeIntegralInRange(0, 8);
  for (int k = 0; k < length; ++k)
    name += name_letters[input.ConsumeIntegralInRange<std::size_t>(0, name_letters.size() - 1)];
  return name;
}

std::string small_letters(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A word of a line: one of the names as written or in small letters, or a new short one.
std::string make_word(FuzzedDataProvider &input, const std::vector<std::string> &names) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
  case 0:
    return make_name(input);
  case 1:
    return small_letters(names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]);
  default:
    return names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
  }
}

std::string make_number_field(FuzzedDataProvider &input, int &next_number) {
  if (input.ConsumeIntegralInRange(0, 7) != 0) {
    next_number += input.ConsumeIntegralInRange(0, 2);
    std::string digits = std::to_string(next_number);
    return std::string(4 - std::min<std::size_t>(4, digits.size()), ' ') + digits;
  }
  constexpr std::size_t field_count = sizeof number_fields / sizeof number_fields[0];
  return std::string(number_fields[input.ConsumeIntegralInRange<std::size_t>(0, field_count - 1)]);
}

std::string make_line(FuzzedDataProvider &input, const std::vector<std::string> &names,
                      int &next_number) {
  const int kind = input.ConsumeIntegralInRange(0, 15);
  if (kind == 0)
    return "    0 Error(s) detected";
  if (kind == 1)
    return std::string(input.ConsumeIntegralInRange(0, 23), ' ');
  std::string line = kind == 2 ? "Error(s) detected" : "0000 90";
  line.resize(18, ' ');
  line += make_number_field(input, next_number);
  if (kind == 3)
    return line;
  line += ' ';
  line += std::string(input.ConsumeIntegralInRange(0, 2), ' ');
  const int words = input.ConsumeIntegralInRange(0, 6);
  for (int k = 0; k < words; ++k) {
    if (k > 0)
      line += separators[input.ConsumeIntegralInRange<std::size_t>(0, separators.size() - 1)];
    line += make_word(input, names);
  }
  if (kind == 4)
    line += " Error(s) detected";
  return line;
}

struct Listing {
  std::vector<std::string> names; // one per entry
  Integer refs_per_label = 0;
  std::string text;
};

Listing make_listing(FuzzedDataProvider &input) {
  Listing listing;
  std::vector<std::string> pool(input.ConsumeIntegralInRange<std::size_t>(1, 12));
  for (std::string &name : pool)
    name = make_name(input);
  const int entries = input.ConsumeIntegralInRange(1, 40);
  for (int k = 0; k < entries; ++k)
    listing.names.push_back(pool[input.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)]);
  listing.refs_per_label = input.ConsumeBool() ? static_cast<Integer>(reference_budget / entries)
                                               : input.ConsumeIntegralInRange<Integer>(0, 6);
  const int lines = input.ConsumeIntegralInRange(0, 80);
  int next_number = 1;
  for (int k = 0; k < lines; ++k)
    listing.text += make_line(input, pool, next_number) + "\r\n";
  if (input.ConsumeIntegralInRange(0, 15) != 0)
    listing.text += "    0 Error(s) detected\r\n";
  return listing;
}

void set_up_table(const Listing &listing) {
  const auto entries = listing.names.size();
  reset_run_state();
  label_table.capacity = static_cast<int>(entries);
  label_table.refs_per_label = listing.refs_per_label;
  label_table.label_name.assign(listing.names.begin(), listing.names.end());
  label_table.label_kind.assign(entries, {});
  label_table.definition_line.assign(entries, 0);
  label_table.reference_lines.assign(entries * static_cast<std::size_t>(listing.refs_per_label), 0);
  scanner.label_count = static_cast<Integer>(entries);
  listing_name = listing_path;
}

// Runs `pass`; 0, or the number of the failure that ended it.
template <void (*pass)()> int failure_of() {
  try {
    pass();
    return 0;
  } catch (const RunTimeFailure &failure) {
    close_all_quietly();
    return failure.failure_number;
  }
}

} // namespace

} // namespace morvane::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  using namespace morvane::fuzz;
  // Fuzzing anywhere else would write its files into the directory the fuzzer was started in.
  if (morvane::set_working_directory(process_scratch().path) != 0)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace morvane::fuzz;
  FuzzedDataProvider input(data, size);
  const Listing listing = make_listing(input);
  write_whole_file(process_scratch().fd, listing_path, listing.text);

  set_up_table(listing);
  const int fast_failure = failure_of<morvane::collect_references>();
  const std::vector<morvane::Integer> fast_references = morvane::label_table.reference_lines;

  set_up_table(listing);
  const int plain_failure = failure_of<morvane::plain::collect_references>();
  check(fast_failure == plain_failure, "the two passes end differently");
  check(fast_references == morvane::label_table.reference_lines,
        "the two passes record different references");
  return 0;
}
