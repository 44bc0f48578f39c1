#include "page/page_exports.h"

#include "support/temp_dir.h"
#include "support/work_dir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class ListingLinesJsonTest : public ::testing::Test {
protected:
  testing::WorkDir work_dir;

  void put(const char *name, std::string_view bytes) {
    testing::write_file(work_dir.path() + "/" + name, bytes);
  }
};

TEST_F(ListingLinesJsonTest, GivesEachLineWithItsNumberAsThePassesReadIt) {
  put("foo.lst", "                    12 START   NOP\r\n"
                 "short line\r\n"
                 "0100 E9E901         13 \x84\"\\\tX\r\n"
                 "    0 Error(s) detected\r\n");
  EXPECT_EQ(listing_lines_json("FOO.LST"),
            "{\"lines\":["
            "[12,\"                    12 START   NOP\"],"
            "[0,\"short line\"],"
            "[13,\"0100 E9E901         13 \\u0084\\\"\\\\\\u0009X\"],"
            "[0,\"    0 Error(s) detected\"]]}");
}

TEST_F(ListingLinesJsonTest, StopsBeforeALineThePassesFailOn) {
  put("foo.lst", "                     1 ONE\r\n"
                 "                  9E99 TWO\r\n"
                 "                     3 THREE\r\n");
  EXPECT_EQ(listing_lines_json("foo.lst"), "{\"lines\":[[1,\"                     1 ONE\"]]}");
}

TEST_F(ListingLinesJsonTest, AMissingListingHasNoLines) {
  EXPECT_EQ(listing_lines_json("none.lst"), "{\"lines\":[]}");
}

} // namespace
} // namespace morvane
