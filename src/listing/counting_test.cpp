#include "listing/counting.h"

#include "listing/reader.h"
#include "text/failure.h"
#include "text/line_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvane {
namespace {

constexpr std::string_view code_columns = "0012 8B C3        ";

// A listing line with `field` right-aligned in characters 19 to 22 and `source` from 24.
std::string listing_line(std::string_view field, std::string_view source) {
  std::string line(code_columns);
  line.append(4 - field.size(), ' ');
  line.append(field);
  line.push_back(' ');
  line.append(source);
  return line;
}

std::string crlf_lines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) {
    text += line + "\r\n";
  }
  return text;
}

const std::string summary_line = "    0 Warning(s)   0 Error(s) detected";

class CountingTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/morvane-counting-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    listing_name = directory_ + "/PROG.LST";
    leave_values_of_an_earlier_pass();
  }

  // Values an earlier pass left behind, which the count must not take over.
  static void leave_values_of_an_earlier_pass() {
    scanner = ScannerValues{};
    scanner.label_count = 40;
    scanner.out_of_order_count = 3;
    scanner.highest_line_number = 900;
    scanner.summary_position = 5;
  }

  void TearDown() override {
    close_all_quietly();
    std::filesystem::remove_all(directory_);
  }

  void write_listing(const std::string &bytes) {
    std::ofstream out(listing_name, std::ios::binary);
    out << bytes;
  }

  // The failure number of count_labels, 0 when it succeeds.
  int count_failure() {
    try {
      count_labels();
    } catch (const RunTimeFailure &failure) {
      return failure.failure_number;
    }
    return 0;
  }

  std::string directory_;
};

struct CountCase {
  const char *name;
  std::vector<std::string> lines;
  Integer label_count;
  Integer out_of_order_count;
  Integer highest_line_number;
};

TEST_F(CountingTest, CountsThroughTheSummaryLine) {
  const CountCase cases[] = {
      {"rising_numbers",
       {"Title line", listing_line("1", "START: MOV AX,BX"), listing_line("2", "COUNT DW 0"),
        listing_line("3", "NOP"), "", summary_line},
       2,
       0,
       3},
      {"numbers_restart_after_include",
       {listing_line("1", "A DB 1"), listing_line("2", "INCLUDE DEFS.ASM"),
        listing_line("1", "B EQU 5"), listing_line("2", "; end of DEFS"),
        listing_line("3", "C DB 2"), summary_line},
       3,
       2,
       3},
      {"numbered_summary_line_counts_its_label",
       {listing_line("1", "X DB 1"), listing_line("2", "END Error(s) detected")},
       2,
       0,
       2},
      {"lines_after_summary_not_read",
       {listing_line("1", "X DB 1"), summary_line, listing_line("1", "Y DB 1"),
        listing_line("1E9", "Z DB 1")},
       1,
       0,
       1},
      {"marker_at_positions_1_and_2_ends_nothing",
       {"Error(s) detected", " Error(s) detected", listing_line("1", "X DB 1"), summary_line},
       1,
       0,
       1},
  };
  for (const CountCase &c : cases) {
    SCOPED_TRACE(c.name);
    leave_values_of_an_earlier_pass();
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
}

TEST_F(CountingTest, SummaryLineWithoutLineEndIsRead) {
  write_listing(crlf_lines({listing_line("1", "X DB 1")}) + summary_line);
  count_labels();
  EXPECT_EQ(scanner.label_count, 1);
}

TEST_F(CountingTest, ListingWithoutSummaryLineReadsPastItsEnd) {
  write_listing(crlf_lines({listing_line("1", "X DB 1"), "Error(s) detected"}));
  EXPECT_EQ(count_failure(), failure::read_past_end);
}

TEST_F(CountingTest, SummaryLineBehindAnEndMarkerIsNeverReached) {
  write_listing(crlf_lines({listing_line("1", "X DB 1")}) + "\x1A" + summary_line + "\r\n");
  EXPECT_EQ(count_failure(), failure::read_past_end);
}

TEST_F(CountingTest, NumberFieldTooLargeIsOverflow) {
  write_listing(
      crlf_lines({listing_line("1", "X DB 1"), listing_line("1E9", "Y DB 1"), summary_line}));
  EXPECT_EQ(count_failure(), failure::overflow);
}

TEST_F(CountingTest, MissingListingIsNotFound) {
  EXPECT_EQ(count_failure(), failure::file_not_found);
}

} // namespace
} // namespace morvane
