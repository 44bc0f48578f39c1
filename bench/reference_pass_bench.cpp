// Times the reference pass two ways on one listing, with the label table the tool would build
// for it: the plain loop that searches every line for every label in turn, and the name
// matcher the tool uses. Both must record exactly the same lines.

#include "crossref/definitions.h"
#include "crossref/label_table.h"
#include "crossref/references.h"
#include "files/host_files.h"
#include "listing/counting.h"
#include "listing/mnemonics.h"
#include "listing/scanner.h"
#include "support/plain_reference_pass.h"
#include "text/failure.h"

#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

enum class Pass { plain_loop, matcher };

constexpr int default_runs = 5;

struct Arguments {
  // A view into argv. Empty means not given yet, which is how parse_arguments notices a second
  // path.
  std::string_view listing_path;
  int runs = default_runs;
};

bool parse_arguments(int argc, char **argv, Arguments &arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A --runs without a value after it fails this test and is then refused below for its leading
    // dashes.
    if (argument == "--runs" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [stop, error] =
          std::from_chars(value.data(), value.data() + value.size(), arguments.runs);
      // At least one run is needed, because median reads an element of its list.
      if (error != std::errc() || stop != value.data() + value.size() || arguments.runs < 1)
        return false;
      continue;
    }
    if (!arguments.listing_path.empty() || argument.starts_with("--"))
      return false;
    arguments.listing_path = argument;
  }
  return !arguments.listing_path.empty();
}

// The state the tool has when its reference pass starts: mnemonics loaded, labels counted, the
// table sized and every definition stored. False, with the reason printed, when the listing
// does not suit the comparison.
bool prepare_label_table(std::string_view listing_path) {
  // The process's own directory, which is always there to go back to.
  static_cast<void>(morvane::set_working_directory(""));
  morvane::listing_name = morvane::Text(listing_path);
  morvane::load_mnemonics();
  morvane::count_labels();
  if (morvane::scanner.label_count == 0) {
    std::fputs("reference_pass_bench: the listing has no labels\n", stderr);
    return false;
  }
  if (morvane::scanner.out_of_order_count != 0) {
    std::fputs("reference_pass_bench: the listing needs renumbering; give it steady numbers\n",
               stderr);
    return false;
  }
  morvane::create_label_table();
  morvane::collect_definitions();
  return true;
}

// Both passes leave their results in the same table, so a caller that wants to keep them must copy
// them before the next call.
double run_pass(Pass pass) {
  // Zero marks an empty slot. Clearing keeps lines of an earlier run from passing for results of
  // this one, and it happens before the clock starts.
  std::fill(morvane::label_table.reference_lines.begin(),
            morvane::label_table.reference_lines.end(), morvane::Integer{0});
  const auto start = std::chrono::steady_clock::now();
  switch (pass) {
  case Pass::plain_loop:
    morvane::plain::collect_references();
    break;
  case Pass::matcher:
    morvane::collect_references();
    break;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

// Takes a copy, so sorting leaves the caller's times in run order. The list must not be empty.
// Four values average the sorted elements 1 and 2; five return element 2.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1)
    return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

// Counts the slots that are not zero, so the figure describes whichever pass ran last.
long stored_references() {
  const auto &lines = morvane::label_table.reference_lines;
  return static_cast<long>(lines.size()) -
         static_cast<long>(std::count(lines.begin(), lines.end(), morvane::Integer{0}));
}

int compare_passes(const Arguments &arguments) {
  if (!prepare_label_table(arguments.listing_path))
    return 2;
  std::vector<double> plain_times;
  std::vector<morvane::Integer> plain_lines;
  for (int run = 0; run < arguments.runs; ++run) {
    plain_times.push_back(run_pass(Pass::plain_loop));
    // A copy, since the matcher runs overwrite the table. The one from the last plain run is what
    // they are compared with.
    plain_lines = morvane::label_table.reference_lines;
  }
  std::vector<double> matcher_times;
  bool identical = true;
  for (int run = 0; run < arguments.runs; ++run) {
    matcher_times.push_back(run_pass(Pass::matcher));
    // Compares the whole table, slot by slot and in order, outside the timed part. One mismatch
    // keeps the result false, while the remaining runs are still timed.
    identical = identical && morvane::label_table.reference_lines == plain_lines;
  }
  const double plain_median = median(plain_times);
  const double matcher_median = median(matcher_times);
  // The table still holds the last matcher run here, so that is the run whose stored references
  // are printed.
  std::printf("labels %d, references per label %d, references stored %ld\n",
              static_cast<int>(morvane::scanner.label_count),
              static_cast<int>(morvane::label_table.refs_per_label), stored_references());
  std::printf("plain loop  median of %d: %10.6f s\n", arguments.runs, plain_median);
  std::printf("matcher     median of %d: %10.6f s\n", arguments.runs, matcher_median);
  std::printf("speed-up: %.1f\n", plain_median / matcher_median);
  std::printf("reference lines identical: %s\n", identical ? "yes" : "NO");
  // A mismatch makes the exit status 1, so a script can detect it without reading the report; an
  // unsuitable listing gave 2 above.
  return identical ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  Arguments arguments;
  if (!parse_arguments(argc, argv, arguments)) {
    std::fputs("usage: reference_pass_bench LISTING [--runs N]\n", stderr);
    return 2;
  }
  // Covers preparation as well as both passes. Exceptions of other types are not caught here.
  try {
    return compare_passes(arguments);
  } catch (const morvane::RunTimeFailure &failure) {
    std::fprintf(stderr, "reference_pass_bench: run-time failure %d at position %d\n",
                 failure.failure_number, failure.failure_position);
    return 1;
  }
}
