#pragma once

// A whole run of the tool on a listing in a fresh directory, for the tests of what the analysis
// finds in the listing and label table the run leaves.

#include "driver/main_sequence.h"
#include "files/host_files.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace morvane::testing {

class AnalysedRunTest : public ::testing::Test {
protected:
  TempDir directory;
  std::string console;

  // Runs the tool on PROG.LST made of `lines` and the summary line, which must succeed.
  void run_on(const std::vector<std::string> &lines) {
    write_file(directory / "PROG.LST", crlf_lines(lines) + summary_line());
    std::ostringstream out;
    EXPECT_EQ(run_morvane("prog", directory.path, out, false), exit_done) << out.str();
    console = out.str();
  }

  // Runs the tool as `run_on` does on lines of `sources`, numbered from 1.
  void run_on_sources(const std::vector<std::string> &sources) {
    std::vector<std::string> lines;
    for (const std::string &source : sources)
      lines.push_back(listing_line(static_cast<int>(lines.size()) + 1, source));
    run_on(lines);
  }

  std::string report() const { return read_file(directory / "PROG.REF"); }

  // Back to the process's own directory, which is always there to go back to.
  void TearDown() override { static_cast<void>(set_working_directory("")); }
};

} // namespace morvane::testing
