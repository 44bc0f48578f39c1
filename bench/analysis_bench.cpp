// Times what the analysis adds to the run of the page's worker, on one listing: the worker's run
// (a whole run of the tool on a fresh copy of the listing, then the label table and the listing's
// lines as the worker takes them) and after it the analysis (the uses, procedures and dead code,
// and what the page takes of them). Prints the median of each over the runs and the share the
// analysis adds to the worker's run. Built natively and as WebAssembly, which Node runs.
//
// usage: analysis_bench LISTING [RUNS]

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

// LISTING, and the number of runs when a second argument gives it.
bool parse_arguments(int argc, char **argv, std::string &listing, int &runs) {
  if (argc < 2 || argc > 3)
    return false;
  listing = argv[1];
  if (argc == 2)
    return true;
  const std::string_view count = argv[2];
  const auto [stop, error] = std::from_chars(count.data(), count.data() + count.size(), runs);
  return error == std::errc() && stop == count.data() + count.size() && runs >= 1;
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
  std::string listing_path;
  int runs = default_runs;
  if (!parse_arguments(argc, argv, listing_path, runs)) {
    std::fprintf(stderr, "usage: analysis_bench LISTING [RUNS]\n");
    return 2;
  }
  const std::filesystem::path listing = std::filesystem::absolute(listing_path);
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / "morvane-analysis-bench";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  std::vector<double> worker_runs;
  std::vector<double> analyses;
  std::vector<double> analysis_exports;
  RunTimes last;
  for (int run = 0; run < runs; ++run) {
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
              median(analysis_exports), 100.0 * analysis / worker_run, runs);
  return 0;
}
