#include "page/page_data.h"

#include "support/label_tables.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

using testing::create_table;

// The page's data read back section by section, as the page's script views it.
struct Decoded {
  std::vector<std::uint32_t> header, line_start, line_length, line_number, labels, ref_first, refs;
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
  const auto take = [&](std::vector<std::uint32_t> &into, std::size_t count, std::size_t size) {
    for (std::size_t k = 0; k < count; ++k, at += size)
      into.push_back(field(data, at, size));
    at = (at + 3) / 4 * 4;
  };
  take(decoded.header, 8, 4);
  const std::size_t lines = decoded.header[1];
  const std::size_t labels = decoded.header[2];
  take(decoded.line_start, lines, 4);
  take(decoded.line_length, lines, 2);
  take(decoded.line_number, lines, 2);
  take(decoded.labels, labels * 4, 4);
  take(decoded.ref_first, labels + 1, 4);
  take(decoded.refs, decoded.header[3], 2);
  decoded.names = data.substr(at);
  EXPECT_EQ(decoded.names.size(), decoded.header[5]);
  return decoded;
}

using Fields = std::vector<std::uint32_t>;

class PageDataTest : public ::testing::Test {
protected:
  testing::WorkDir work_dir;

  void put(const char *name, std::string_view bytes) {
    testing::write_file(work_dir.path() + "/" + name, bytes);
  }
};

TEST_F(PageDataTest, GivesEachLineAsAPlaceInTheFileWithItsNumber) {
  put("FOO.LST", "                    12 START   NOP\r\n"
                 "short line\r\n"
                 "0100 E9E901         13 \x84\"\\\tX\r\n"
                 "\r\n"
                 "    0 Error(s) detected\r\n");
  create_table({}, 1);
  const Decoded decoded = decode(page_data("FOO.LST", 0));
  EXPECT_EQ(decoded.header, (Fields{page_data_magic, 5, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(decoded.line_start, (Fields{0, 36, 48, 78, 80}));
  EXPECT_EQ(decoded.line_length, (Fields{34, 10, 28, 0, 23}));
  EXPECT_EQ(decoded.line_number, (Fields{12, 0, 13, 0, 0}));
}

TEST_F(PageDataTest, LinesEndingInALineFeedAloneOrWithoutALineEnd) {
  put("FOO.LST", "                     1 ONE\n\n                     2 TWO");
  create_table({}, 1);
  const Decoded decoded = decode(page_data("FOO.LST", 0));
  EXPECT_EQ(decoded.line_start, (Fields{0, 27, 28}));
  EXPECT_EQ(decoded.line_length, (Fields{26, 0, 26}));
  EXPECT_EQ(decoded.line_number, (Fields{1, 0, 2}));
}

TEST_F(PageDataTest, StopsBeforeALineThePassesFailOnAndSaysSo) {
  put("FOO.LST", "                     1 ONE\r\n"
                 "                  9E99 TWO\r\n"
                 "                     3 THREE\r\n");
  create_table({}, 1);
  const Decoded decoded = decode(page_data("FOO.LST", 0));
  EXPECT_EQ(decoded.header[1], 1U);
  EXPECT_EQ(decoded.header[6], lines_cut_short);
  EXPECT_EQ(decoded.line_length, (Fields{26}));
}

TEST_F(PageDataTest, AMissingListingHasNoLinesAndIsCutShort) {
  create_table({}, 1);
  const Decoded decoded = decode(page_data("NONE.LST", 0));
  EXPECT_EQ(decoded.header, (Fields{page_data_magic, 0, 0, 0, 0, 0, lines_cut_short, 0}));
}

TEST_F(PageDataTest, GivesTheEntriesWithTheirKindsReferencesAndNameBytes) {
  put("FOO.LST", "    0 Error(s) detected\r\n");
  create_table({{"START", "Code ", 3, {7, 0, 9}},
                {"N\x80\"", "Data ", 12, {}},
                {"P", "Procedure ", 4, {9999}},
                {"E", "Equate ", 5, {1}},
                {"ALONE", "", 6, {2, 3}},
                {"LEFT", "Data ", 7, {8}}},
               6);
  const Decoded decoded = decode(page_data("FOO.LST", 5));
  EXPECT_EQ(decoded.header, (Fields{page_data_magic, 1, 5, 6, 0, 15, 0, 0}));
  EXPECT_EQ(decoded.labels, (Fields{0, 5, 4, 3, 5, 3, 1, 12, 8, 1, 2, 4, 9, 1, 3, 5, 10, 5, 0, 6}));
  EXPECT_EQ(decoded.ref_first, (Fields{0, 2, 2, 3, 4, 6}));
  EXPECT_EQ(decoded.refs, (Fields{7, 9, 9999, 1, 2, 3}));
  EXPECT_EQ(decoded.names, "START"
                           "N\x80\""
                           "P"
                           "E"
                           "ALONE");
}

TEST_F(PageDataTest, TakesNoEntryPastTheTable) {
  put("FOO.LST", "");
  create_table({{"ONE", "Code ", 1, {}}});
  EXPECT_EQ(decode(page_data("FOO.LST", 40)).header[2], 1U);
}

} // namespace
} // namespace morvane
