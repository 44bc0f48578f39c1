#include "listing/counting.h"

#include "driver/run_state.h"
#include "files/line_files.h"
#include "listing/listing_map.h"
#include "listing/mnemonics.h"
#include "listing/scanner.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::crlf_lines;
using testing::failure_raised_by;
using testing::listing_line;
using testing::summary_with_warnings;

// A listing in a fresh directory; the mnemonic table filled. The counters of single lines are
// tested from literals with the scanner; these cases are about the lines the pass reads.
class CountingTest : public ::testing::Test {
protected:
  void SetUp() override {
    load_mnemonics();
    reset_run_state();
    listing_name = directory_ / "PROG.LST";
    leave_values_of_an_earlier_pass();
  }

  // Values an earlier pass left behind, which the count must not take over.
  static void leave_values_of_an_earlier_pass() {
    scanner.label_count = 40;
    scanner.out_of_order_count = 3;
    scanner.highest_line_number = 900;
    scanner.summary_position = 5;
  }

  // A read failure skips the `close_all` at the end of `count_labels`, so file 1 can still be open
  // here.
  void TearDown() override { close_all_quietly(); }

  void write_listing(const std::string &bytes) { testing::write_file(listing_name, bytes); }

  testing::TempDir directory_;
};

struct CountCase {
  const char *what;
  std::vector<std::string> lines;
  Integer label_count;
  Integer out_of_order_count;
  Integer highest_line_number;
};

const CountCase count_cases[] = {
    {"rising numbers",
     {"Title line", listing_line("1", "START: MOV AX,BX"), listing_line("2", "COUNT DW 0"),
      listing_line("3", "NOP"), "", summary_with_warnings},
     2,
     0,
     3},
    {"numbers restart after an include",
     {listing_line("1", "A DB 1"), listing_line("2", "INCLUDE DEFS.ASM"),
      listing_line("1", "B EQU 5"), listing_line("2", "; end of DEFS"), listing_line("3", "C DB 2"),
      summary_with_warnings},
     3,
     2,
     3},
    {"a numbered summary line counts its label",
     {listing_line("1", "X DB 1"), listing_line("2", "END Error(s) detected")},
     2,
     0,
     2},
    {"lines after the summary are not read",
     {listing_line("1", "X DB 1"), summary_with_warnings, listing_line("1", "Y DB 1"),
      listing_line("1E9", "Z DB 1")},
     1,
     0,
     1},
    {"a marker at positions 1 and 2 ends nothing",
     {"Error(s) detected", " Error(s) detected", listing_line("1", "X DB 1"),
      summary_with_warnings},
     1,
     0,
     1},
};

class CountingTable : public CountingTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountingTable, CountsThroughTheSummaryLine) {
  const CountCase &c = GetParam();
  write_listing(crlf_lines(c.lines));
  count_labels();
  EXPECT_EQ(scanner.label_count, c.label_count);
  EXPECT_EQ(scanner.out_of_order_count, c.out_of_order_count);
  EXPECT_EQ(scanner.highest_line_number, c.highest_line_number);
  EXPECT_GE(scanner.summary_position, 3);
  // Every file is closed again: file 1 can be opened anew.
  open_input(listing_name, listing_file);
  close_all();
}

INSTANTIATE_TEST_SUITE_P(Counting, CountingTable, ::testing::ValuesIn(count_cases),
                         testing::NameFromWhat{});

// The last line has no CR LF behind it and must still end the pass normally.
TEST_F(CountingTest, SummaryLineWithoutLineEndIsRead) {
  write_listing(crlf_lines({listing_line("1", "X DB 1")}) + summary_with_warnings);
  count_labels();
  EXPECT_EQ(scanner.label_count, 1);
}

// The marker stands at position 1, below the threshold of 3, so the pass reads on until the file
// runs out.
TEST_F(CountingTest, ListingWithoutSummaryLineReadsPastItsEnd) {
  write_listing(crlf_lines({listing_line("1", "X DB 1"), "Error(s) detected"}));
  EXPECT_EQ(failure_raised_by(count_labels), failure::read_past_end);
}

// The byte 1A hex ends the text for the reader, although the summary line follows it in the file.
TEST_F(CountingTest, SummaryLineBehindAnEndMarkerIsNeverReached) {
  write_listing(crlf_lines({listing_line("1", "X DB 1")}) + "\x1A" + summary_with_warnings +
                "\r\n");
  EXPECT_EQ(failure_raised_by(count_labels), failure::read_past_end);
}

TEST_F(CountingTest, NumberFieldTooLargeIsOverflow) {
  write_listing(crlf_lines(
      {listing_line("1", "X DB 1"), listing_line("1E9", "Y DB 1"), summary_with_warnings}));
  EXPECT_EQ(failure_raised_by(count_labels), failure::overflow);
}

TEST_F(CountingTest, MissingListingIsNotFound) {
  EXPECT_EQ(failure_raised_by(count_labels), failure::file_not_found);
}

// The later passes read a listing through its map only once a count has read it through its
// summary line; a count that fails, however early, leaves no map of the listing counted before.
TEST_F(CountingTest, OnlyACountThatReachesTheSummaryLeavesAMap) {
  const std::string listing =
      crlf_lines({listing_line("1", "X DB 1"), "", listing_line("2", "Y DB 1")}) +
      testing::summary_line();
  write_listing(listing);
  count_labels();
  ASSERT_TRUE(listing_map.complete);
  EXPECT_EQ(listing_map.label_lines.runs.size(), 2U);

  write_listing(crlf_lines({listing_line("1", "X DB 1")}));
  EXPECT_EQ(failure_raised_by(count_labels), failure::read_past_end);
  EXPECT_FALSE(listing_map.complete);
  close_all_quietly(); // as the run does after a failure

  write_listing(listing);
  count_labels();
  ASSERT_TRUE(listing_map.complete);
  std::filesystem::remove(listing_name);
  EXPECT_EQ(failure_raised_by(count_labels), failure::file_not_found);
  EXPECT_FALSE(listing_map.complete);
}

} // namespace
} // namespace morvane
