// Whole runs that write a report, compared byte for byte.

#include "report/report.h"
#include "support/case_names.h"
#include "support/e2e.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace morvane::testing {
namespace {

const std::string ordinary_console = banner() + counting_line(2) + ordinary_tail;

// Runs the tool on PROG.LST and returns the report it wrote. The listing has to come back
// unchanged, so this suits only listings whose numbers already rise. A missing report makes
// read_file throw, which fails the test.
std::string run_report(const std::string &listing, const std::string &expected_console) {
  TempDir dir;
  write_file(dir / "PROG.LST", listing);
  const RunResult run = run_tool(dir.path, {"prog"});
  EXPECT_EQ(run.console, expected_console);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(dir / "PROG.LST"), listing);
  return read_file(dir / "PROG.REF");
}

TEST(Report, WorkedExampleListsStartAndBufferWithTheirReferences) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 117; ++n) {
    std::string source = "NOP";
    if (n == 3 || n == 15)
      source = "JMP START";
    if (n == 27)
      source = "CALL START ; START again";
    if (n == 12)
      source = "START MOV AX,BX";
    if (n == 40)
      source = "BUFFER DB 10 DUP(0)";
    if (n >= 101)
      source = "MOV AX,BUFFER";
    lines.push_back(listing_line(n, source));
  }
  const std::string report = run_report(crlf_lines(lines) + summary_line(), ordinary_console);
  EXPECT_EQ(report, "START         Code defined in line 12 \r\n"
                    "    3   15   27\r\n"
                    "\r\n"
                    "BUFFER        Data defined in line 40 \r\n"
                    "  101  102  103  104  105  106  107  108  109  110  111  112  113  114"
                    "  115  116\r\n"
                    "  117\r\n"
                    "\r\n");
}

// `filler` labels without references (two counted lines each), then optionally one label with a
// reference (three lines), then START with the references 3 lines after it.
struct PagedListing {
  std::string listing;
  std::string first_page;
  int start_line = 0;
};

PagedListing paged_listing(int filler, bool with_referenced_label) {
  PagedListing paged;
  std::vector<std::string> lines;
  char name[16];
  for (int i = 1; i <= filler; ++i) {
    // Names stay three characters long up to 99 fillers; the eleven blanks added below rely on
    // this to start "Code" in column 15.
    std::snprintf(name, sizeof name, "P%02d", i);
    lines.push_back(listing_line(i, std::string(name) + " NOP"));
    paged.first_page +=
        std::string(name) + "           Code defined in line " + std::to_string(i) + " \r\n\r\n";
  }
  int n = filler;
  if (with_referenced_label) {
    lines.push_back(listing_line(++n, "QQ NOP"));
    lines.push_back(listing_line(++n, "JMP QQ"));
    // Here n is the JMP's line and n - 1 the label's. The three blanks make a five-column number
    // only while n has two digits.
    paged.first_page += "QQ            Code defined in line " + std::to_string(n - 1) + " \r\n   " +
                        std::to_string(n) + "\r\n\r\n";
  }
  paged.start_line = ++n;
  lines.push_back(listing_line(n, "START NOP"));
  for (int i = 0; i < 3; ++i)
    lines.push_back(listing_line(++n, "JMP START"));
  paged.listing = crlf_lines(lines) + summary_line();
  return paged;
}

// Counted lines of an entry without references, and of one with a row of references.
constexpr int filler_lines = 2;
constexpr int referenced_lines = 3;

struct PagingCase {
  const char *what;
  int filler;
  bool with_referenced_label;
  std::string_view after_start_row; // what follows START's reference row
};

const PagingCase paging_cases[] = {
    // A page's counted lines but one before START's header: its reference row is due as the
    // first line of the next page.
    {"reference row due on the next page carries the form feed",
     (page_length - 1 - referenced_lines) / filler_lines, true, "\x0c\r\n\r\n\r\n"},
    // A page's counted lines but two before START's header: its blank line is due as the first
    // line of the next page.
    {"blank line due on the next page follows a form feed line", (page_length - 2) / filler_lines,
     false, "\r\n\x0c\r\n\r\n"},
};

// A reference as a row shows it: right-aligned in five characters.
std::string reference_form(int line) {
  const std::string digits = std::to_string(line);
  return std::string(5 - digits.size(), ' ') + digits;
}

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, StartsTheSecondPageAfterAPageOfCountedLines) {
  const PagingCase &c = GetParam();
  const PagedListing paged = paged_listing(c.filler, c.with_referenced_label);
  const int labels = c.filler + (c.with_referenced_label ? 1 : 0) + 1;
  const std::string report =
      run_report(paged.listing, banner() + counting_line(labels) + ordinary_tail);
  const int start = paged.start_line;
  std::string start_entry = "START         Code defined in line " + std::to_string(start) + " \r\n";
  for (int reference = start + 1; reference <= start + 3; ++reference)
    start_entry += reference_form(reference);
  EXPECT_EQ(report, paged.first_page + start_entry + std::string(c.after_start_row));
}

INSTANTIATE_TEST_SUITE_P(Report, Paging, ::testing::ValuesIn(paging_cases),
                         testing::NameFromWhat{});

TEST(Report, ShippedExampleMatchesItsGoldenReport) {
  TempDir dir;
  // The run works on a copy, so its PRIMES.REF is not written next to the shipped listing.
  const std::string listing = read_file(MORVANE_SOURCE_DIR "/examples/PRIMES.LST");
  write_file(dir / "PRIMES.LST", listing);
  const RunResult run = run_tool(dir.path, {"primes"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path),
            (std::map<std::string, std::string>{
                {"PRIMES.LST", listing},
                {"PRIMES.REF", read_file(MORVANE_SOURCE_DIR "/tests/golden/PRIMES.REF")}}));
}

} // namespace
} // namespace morvane::testing
