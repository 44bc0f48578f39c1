#include "driver/main_sequence.h"

#include "files/host_files.h"
#include "support/console_rows.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <sstream>

namespace morvane {
namespace {

// A whole run in a directory of its own, as the fuzzers run it: names resolve there, not in the
// process's current directory.
class RunMorvaneTest : public ::testing::Test {
protected:
  // Back to the process's own directory, which is always there to go back to.
  void TearDown() override { static_cast<void>(set_working_directory("")); }
};

TEST_F(RunMorvaneTest, ResolvesNamesInTheWorkingDirectoryGiven) {
  const testing::TempDir directory;
  testing::write_file(directory / "prog.lst",
                      testing::crlf_lines({testing::listing_line(1, "START: NOP")}) +
                          testing::summary_line());
  std::ostringstream console;
  EXPECT_EQ(run_morvane("prog", directory.path, console, false), exit_done);
  EXPECT_EQ(console.str(),
            testing::as_host_rows(testing::banner() +
                                  "Counting labels, 1 labels found\n"
                                  "Reading label definitions\nReading label references\n"));
  // The command tail is lower case, yet the report's name is upper case.
  EXPECT_EQ(testing::files_in(directory.path).count("PROG.REF"), 1U);
}

TEST_F(RunMorvaneTest, AMissingWorkingDirectoryEndsTheRunBeforeTheBanner) {
  const testing::TempDir directory;
  std::ostringstream console;
  EXPECT_EQ(run_morvane("prog", directory / "none", console, false), failure::file_not_found);
  // The error row opens the console text, so no banner came before it.
  EXPECT_TRUE(console.str().starts_with(testing::as_host_rows("\nError 53 at pgm-ctr: 902")))
      << console.str();
}

} // namespace
} // namespace morvane
