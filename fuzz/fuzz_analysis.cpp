// The analysis of a whole run on an arbitrary listing: the input is FUZZ.LST in a fresh directory,
// the tool runs on "fuzz", and the page's analysis and exports follow. Whatever the bytes, none of
// them may crash, and what they give must hold together:
// - every use stands on a line the run read, its name in capitals at its column and length, the
//   uses in the order of their lines and columns, and each names an entry that is the first of its
//   name;
// - every label's line is a line the run read, and every procedure ends no earlier than it begins;
// - the exports give texts, and a version compared with itself shows no difference.

#include "fuzz_support.h"

#include "analysis/analysis_exports.h"
#include "analysis/version_compare.h"
#include "driver/main_sequence.h"
#include "files/host_files.h"
#include "listing/mnemonics.h"
#include "text/text_ops.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane::fuzz {

namespace {

const std::string listing_file = "FUZZ.LST";

std::string in_capitals(std::string_view text) {
  std::string capitals(text.size(), '\0');
  put_upper_case(text, capitals.data());
  return capitals;
}

void check_uses(const UsesTable &table, const std::vector<std::string> &lines) {
  for (std::size_t k = 0; k < table.uses.size(); ++k) {
    const Use &use = table.uses[k];
    check(use.line_index < lines.size() && use.line_index < table.line_count,
          "a use stands on no line read");
    check(use.entry >= 1 && use.entry <= table.labels.size(), "a use names no label");
    const AnalysedLabel &label = table.labels[use.entry - 1];
    check(label.name_entry == use.entry, "a use names an entry that is not its name's first");
    const std::string &line = lines[use.line_index];
    check(use.column + use.length <= line.size(), "a use stands past its line's end");
    check(in_capitals(std::string_view(line).substr(use.column, use.length)) == label.name,
          "a use's place does not hold its name");
    if (k > 0) {
      const Use &before = table.uses[k - 1];
      check(before.line_index < use.line_index ||
                (before.line_index == use.line_index && before.column <= use.column),
            "the uses are out of order");
    }
  }
  for (const AnalysedLabel &label : table.labels)
    check(label.line_index < table.line_count || table.line_count == 0,
          "a label stands on no line read");
}

void check_analysis(const std::vector<std::string> &lines) {
  morvane_find_uses();
  const ListingAnalysis &analysis = exported_analysis();
  check_uses(analysis.uses, lines);
  for (const Procedure &procedure : analysis.procedures.procedures)
    check(procedure.first_line <= procedure.last_line, "a procedure ends before it begins");
  check(morvane_analysed_labels_json() != nullptr, "no labels' text");
  check(morvane_cross_reference_json() != nullptr, "no JSON");
  check(morvane_cross_reference_csv() != nullptr, "no CSV");
  const VersionKeys keys = version_keys(analysis, listing_file);
  check(compare_versions(keys, keys).empty(), "a version differs from itself");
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
  const std::string directory = make_scratch_directory();
  const int directory_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(directory_fd >= 0, "cannot open the scratch directory");
  write_whole_file(directory_fd, listing_file, input);
  std::ostringstream console;
  morvane::run_morvane("fuzz", directory, console, false);
  const std::vector<std::string> lines = split_lines(read_whole_file(directory_fd, listing_file));
  check_analysis(lines);
  static_cast<void>(morvane::set_working_directory(""));
  close(directory_fd);
  remove_directory(directory);
  return 0;
}
