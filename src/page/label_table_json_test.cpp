#include "page/label_table_json.h"

#include "crossref/label_table.h"
#include "support/label_tables.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using testing::create_table;

TEST(LabelTableJsonTest, GivesEachEntryWithItsUsedReferencesInTableOrder) {
  create_table({{"START", "Code ", 3, {7, 0, 9}}, {"COUNT", "Data ", 12, {}}}, 2);
  EXPECT_EQ(label_table_json(2),
            "{\"labels\":["
            "{\"name\":\"START\",\"kind\":\"Code\",\"line\":3,\"refs\":[7,9]},"
            "{\"name\":\"COUNT\",\"kind\":\"Data\",\"line\":12,\"refs\":[]}]}");
}

TEST(LabelTableJsonTest, NamesCarryEveryByteAsOneCharacter) {
  create_table({{"A\"B\\C\x01\x7f\x80\xfe", "Equate ", 1, {}}});
  EXPECT_EQ(label_table_json(1),
            "{\"labels\":[{\"name\":\"A\\\"B\\\\C\\u0001\\u007f\\u0080\\u00fe\","
            "\"kind\":\"Equate\",\"line\":1,\"refs\":[]}]}");
}

TEST(LabelTableJsonTest, StopsAtTheEntriesTheTableHas) {
  create_table({{"ONE", "Code ", 1, {2}}});
  EXPECT_EQ(label_table_json(5),
            "{\"labels\":[{\"name\":\"ONE\",\"kind\":\"Code\",\"line\":1,\"refs\":[2]}]}");
  EXPECT_EQ(label_table_json(0), "{\"labels\":[]}");
}

} // namespace
} // namespace morvane
