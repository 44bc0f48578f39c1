// Times what the analysis adds to the run of the page's worker, on one listing: the worker's run
// (a whole run of the tool on a fresh copy of the listing, then the label table and the listing's
// lines as the worker takes them) and after it the analysis (the uses, procedures and dead code,
// and what the page takes of them). Prints the median of each over the runs and the share the
// analysis adds to the worker's run. Built natively and as WebAssembly, which Node runs.
//
// usage: analysis_bench LISTING [--runs N]

#include "analysis/analysis_exports.h"
#include "driver/main_sequence.h"
#include "files/host_files.h"
#include "page/page_exports.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int default_runs = 5;
constexpr double milliseconds_per_second = 1000.0;

struct Arguments {
  std::string listing_path;
  int runs = default_runs;
};

bool parse_arguments(int argc, char **argv, Arguments &arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [stop, error] =
          std::from_chars(value.data(), value.data() + value.size(), arguments.runs);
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

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count() * milliseconds_per_second;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct RunTimes {
  double worker_run = 0;
  double analysis = 0;
  double analysis_exports = 0; // of the analysis, what the page takes of it
  int status = 0;
  std::size_t uses = 0;
};

// One run in `directory`, on a fresh copy of the listing as BENCH.LST.
RunTimes time_run(const std::filesystem::path &listing, const std::filesystem::path &directory) {
  std::filesystem::copy_file(listing, directory / "BENCH.LST",
                             std::filesystem::copy_options::overwrite_existing);
  std::ostringstream console;
  RunTimes times;
  const Clock::time_point run_start = Clock::now();
  times.status = morvane::run_morvane("bench", directory.string(), console, false);
  // What the page's worker takes of every run: the page's data.
  static_cast<void>(morvane_page_data());
  std::size_t exported = morvane_page_data_size();
  times.worker_run = milliseconds_since(run_start);
  const Clock::time_point analysis_start = Clock::now();
  times.uses = morvane_find_uses();
  const Clock::time_point exports_start = Clock::now();
  exported += std::strlen(morvane_analysed_labels_json());
  times.analysis_exports = milliseconds_since(exports_start);
  times.analysis = milliseconds_since(analysis_start);
  static_cast<void>(morvane::set_working_directory(""));
  static_cast<void>(exported);
  return times;
}

} // namespace

int main(int argc, char **argv) {
  Arguments arguments;
  if (!parse_arguments(argc, argv, arguments)) {
    std::fprintf(stderr, "usage: analysis_bench LISTING [--runs N]\n");
    return 2;
  }
  const std::filesystem::path listing = std::filesystem::absolute(arguments.listing_path);
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / "morvane-analysis-bench";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  std::vector<double> worker_runs;
  std::vector<double> analyses;
  std::vector<double> analysis_exports;
  RunTimes last;
  for (int run = 0; run < arguments.runs; ++run) {
    last = time_run(listing, directory);
    worker_runs.push_back(last.worker_run);
    analyses.push_back(last.analysis);
    analysis_exports.push_back(last.analysis_exports);
  }
  std::filesystem::remove_all(directory);
  const double worker_run = median(worker_runs);
  const double analysis = median(analyses);
  std::printf("%s: status %d, %zu uses; worker's run %.1f ms, analysis %.1f ms (%.1f ms of it "
              "its exports), +%.0f%% (median of %d)\n",
              listing.filename().string().c_str(), last.status, last.uses, worker_run, analysis,
              median(analysis_exports), 100.0 * analysis / worker_run, arguments.runs);
  return 0;
}
