#include "page/page_data.h"

#include "driver/main_sequence.h"
#include "files/host_files.h"
#include "listing/scanner.h"
#include "support/listing_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

namespace morvane {
namespace {

using testing::crlf_lines;
using testing::listing_line;
using testing::summary_line;
using Fields = std::vector<std::uint32_t>;

// The page's data read back section by section, as the page's script views it.
struct Decoded {
  Fields header, line_start, line_length, line_number, labels, ref_first, refs, uses, procedures,
      calls, origins, parts;
  std::string names;
};

std::uint32_t field(const Text &data, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t k = size; k-- > 0;)
    value = value << 8 | static_cast<unsigned char>(data.at(at + k));
  return value;
}

Decoded decode(const Text &data) {
  Decoded decoded;
  std::size_t at = 0;
  const auto take = [&](Fields &into, std::size_t count, std::size_t size) {
    for (std::size_t k = 0; k < count; ++k, at += size)
      into.push_back(field(data, at, size));
    at = (at + 3) / 4 * 4;
  };
  take(decoded.header, 12, 4);
  take(decoded.line_start, decoded.header[1], 4);
  take(decoded.line_length, decoded.header[1], 2);
  take(decoded.line_number, decoded.header[1], 2);
  take(decoded.labels, decoded.header[2] * 8, 4);
  take(decoded.ref_first, decoded.header[2] + 1, 4);
  take(decoded.refs, decoded.header[3], 2);
  take(decoded.uses, decoded.header[4] * 4, 4);
  take(decoded.procedures, decoded.header[8] * 2, 4);
  take(decoded.calls, decoded.header[9] * 4, 4);
  take(decoded.origins, decoded.header[10] * 3, 4);
  take(decoded.parts, decoded.header[11] * 2, 4);
  decoded.names = data.substr(at);
  EXPECT_EQ(decoded.names.size(), decoded.header[5]);
  return decoded;
}

// A whole run of the tool on a listing in a fresh directory, and the page's data it leaves.
class PageDataTest : public ::testing::Test {
protected:
  testing::TempDir directory;

  Decoded run_on(std::string_view listing, int status = exit_done) {
    testing::write_file(directory / "PROG.LST", listing);
    std::ostringstream out;
    EXPECT_EQ(run_morvane("prog", directory.path, out, false), status) << out.str();
    return decode(page_data());
  }

  // Back to the process's own directory, which is always there to go back to.
  void TearDown() override { static_cast<void>(set_working_directory("")); }
};

TEST_F(PageDataTest, GivesEachLineAsAPlaceInTheFileWithItsNumber) {
  const Decoded decoded = run_on("                    12 START   NOP\r\n"
                                 "short line\r\n"
                                 "0100 E9E901         13 JMP START ;\x84\"\\\tX\r\n"
                                 "\r\n"
                                 "    0 Error(s) detected\r\n");
  EXPECT_EQ(decoded.header, (Fields{page_data_magic, 5, 1, 1, 1, 5, 0, 1, 0, 0, 2, 1}));
  EXPECT_EQ(decoded.line_start, (Fields{0, 36, 48, 89, 91}));
  EXPECT_EQ(decoded.line_length, (Fields{34, 10, 39, 0, 23}));
  EXPECT_EQ(decoded.line_number, (Fields{12, 0, 13, 0, 0}));
}

TEST_F(PageDataTest, LinesEndingInALineFeedAloneOrWithoutALineEnd) {
  const Decoded decoded = run_on("                     1 ONE\n\n    0 Error(s) detected");
  EXPECT_EQ(decoded.line_start, (Fields{0, 27, 28}));
  EXPECT_EQ(decoded.line_length, (Fields{26, 0, 23}));
  EXPECT_EQ(decoded.line_number, (Fields{1, 0, 0}));
}

TEST_F(PageDataTest, GivesTheLabelsWithTheirKindsReferencesUsesAndNameBytes) {
  const Decoded decoded =
      run_on(crlf_lines({listing_line(1, "MAIN    PROC NEAR"), listing_line(2, "N\x80     DB 0"),
                         listing_line(3, "   Z    EQU 1"), listing_line(4, "        CALL MAIN"),
                         listing_line(5, "        MOV AL,N\x80+Z"), listing_line(6, "MAIN ENDP")}) +
             summary_line());
  EXPECT_EQ(decoded.header, (Fields{page_data_magic, 7, 4, 4, 3, 11, 0, 4, 1, 1, 6, 1}));
  EXPECT_EQ(decoded.labels, (Fields{0, 4, 2, 1, 0, 23, 1, 1,    // MAIN, a procedure
                                    4, 2, 1, 2, 1, 23, 1, 2,    // N and byte 80h, data
                                    6, 1, 3, 3, 2, 26, 1, 3,    // Z after blanks, an equate
                                    7, 4, 4, 6, 5, 23, 1, 1})); // MAIN again at its ENDP
  EXPECT_EQ(decoded.ref_first, (Fields{0, 1, 2, 3, 4}));
  EXPECT_EQ(decoded.refs, (Fields{4, 5, 5, 4}));
  ASSERT_EQ(decoded.uses.size(), 12U);
  // Each use: its line, the entry its name names, column | length << 16, then its marks.
  EXPECT_EQ(Fields(decoded.uses.begin(), decoded.uses.begin() + 3), (Fields{3, 1, 36U | 4U << 16}));
  EXPECT_EQ(Fields(decoded.uses.begin() + 4, decoded.uses.begin() + 7),
            (Fields{4, 2, 38U | 2U << 16}));
  EXPECT_EQ(Fields(decoded.uses.begin() + 8, decoded.uses.begin() + 11),
            (Fields{4, 3, 41U | 1U << 16}));
  EXPECT_EQ(decoded.names, "MAIN"
                           "N\x80"
                           "Z"
                           "MAIN");
}

TEST_F(PageDataTest, MarksLabelsUnusedOrDeadAndGivesTheCalls) {
  const Decoded decoded =
      run_on(crlf_lines({listing_line(1, "MAIN    PROC NEAR"), listing_line(2, "        CALL USED"),
                         listing_line(3, "        RET"), listing_line(4, "MAIN    ENDP"),
                         listing_line(5, "USED    PROC NEAR"), listing_line(6, "        RET"),
                         listing_line(7, "USED    ENDP"), listing_line(8, "UNCALLED PROC NEAR"),
                         listing_line(9, "        CALL USED"), listing_line(10, "        RET"),
                         listing_line(11, "UNCALLED ENDP"), listing_line(12, "LONE    DB 0")}) +
             summary_line());
  Fields marks;
  for (std::size_t label = 0; label < decoded.header[2]; ++label)
    marks.push_back(decoded.labels[label * 8 + 6]);
  // MAIN, the first code, is live though nothing names it; UNCALLED is dead, and so is the
  // ENDP entry of its name.
  EXPECT_EQ(marks, (Fields{1 | label_unused, 1 | label_unused, 1, 1, 1 | label_unused | label_dead,
                           1 | label_unused | label_dead, 1 | label_unused}));
  EXPECT_EQ(decoded.procedures, (Fields{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(decoded.calls, (Fields{1, 3, 1, 2, 8, 3, 3, 2}));
}

TEST_F(PageDataTest, GivesEachLinesNumberBeforeTheRenumberingAndItsIncludedPart) {
  const Decoded decoded =
      run_on(crlf_lines({listing_line(1, "START   NOP"), listing_line(2, "INCLUDE DEFS.INC"),
                         listing_line(1, "A       EQU 1"), listing_line(2, "B       EQU 2"),
                         listing_line(3, "        JMP START")}) +
             summary_line());
  // Line index, number before, part; the parts' names after the labels' names.
  EXPECT_EQ(decoded.origins, (Fields{0, 1, 0, 1, 2, 0, 2, 1, 1, 3, 2, 1, 4, 3, 1}));
  EXPECT_EQ(decoded.parts, (Fields{7, 0, 7, 8}));
  EXPECT_EQ(decoded.names, "START"
                           "A"
                           "B"
                           "DEFS.INC");
}

TEST_F(PageDataTest, StopsBeforeALineThePassesFailOnAndSaysSo) {
  const Decoded decoded =
      run_on(crlf_lines({listing_line(1, "ONE NOP"), listing_line("9E99", "TWO"),
                         listing_line(3, "THREE NOP")}) +
                 summary_line(),
             6);
  EXPECT_EQ(decoded.header[1], 1U);
  EXPECT_EQ(decoded.header[6], lines_cut_short);
}

TEST_F(PageDataTest, AListingGoneHasNoLinesAndIsCutShort) {
  static_cast<void>(run_on(crlf_lines({listing_line(1, "ONE NOP")}) + summary_line()));
  std::filesystem::remove(directory / "PROG.LST");
  const Decoded decoded = decode(page_data());
  EXPECT_EQ(decoded.header[1], 0U);
  EXPECT_EQ(decoded.header[6], lines_cut_short);
}

} // namespace
} // namespace morvane
