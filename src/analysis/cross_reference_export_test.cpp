#include "analysis/cross_reference_export.h"

#include "support/analysed_runs.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using testing::listing_line;

class CrossReferenceExportTest : public testing::AnalysedRunTest {
protected:
  ListingAnalysis analysis;

  void SetUp() override {
    run_on({listing_line(1, "MAIN PROC NEAR"), listing_line(2, "CALL READ"),
            listing_line(3, "MOV DX,OFFSET MSG"), listing_line(4, "RET"),
            listing_line(5, "MAIN ENDP"), listing_line(6, "INCLUDE READ.INC"),
            listing_line(1, "READ PROC"), listing_line(2, "RET"), listing_line(3, "READ ENDP"),
            listing_line(7, "OLD PROC"), listing_line(8, "CALL READER"),
            listing_line(9, "OLD ENDP"), listing_line(10, "MSG DB 'A,B'"),
            listing_line(11, "\"A,B\" DW MSG"), listing_line(12, "END MAIN")});
    analysis = analyse_listing();
  }
};

TEST_F(CrossReferenceExportTest, GivesTheWholeCrossReferenceAsJson) {
  // The labels in the order of the report; a name's uses under each of its entries; the parts
  // named by the INCLUDE line before them.
  EXPECT_EQ(
      cross_reference_json(analysis, "PROG.LST"),
      "{\"listing\": \"PROG.LST\", \"labels\": [\n"
      "{\"name\": \"MAIN\", \"kind\": \"Procedure\", \"line\": 1, \"original_line\": 1, \"part\": "
      "\"\", \"in_report\": true, \"unused\": false, \"dead\": false, \"uses\": [{\"line\": 15, "
      "\"kind\": \"other\", \"whole\": true, \"in_report\": true, \"column\": 28}]},\n"
      "{\"name\": \"MAIN\", \"kind\": \"Code\", \"line\": 5, \"original_line\": 5, \"part\": \"\", "
      "\"in_report\": true, \"unused\": false, \"dead\": false, \"uses\": [{\"line\": 15, "
      "\"kind\": \"other\", \"whole\": true, \"in_report\": true, \"column\": 28}]},\n"
      "{\"name\": \"READ\", \"kind\": \"Procedure\", \"line\": 7, \"original_line\": 1, \"part\": "
      "\"READ.INC\", \"in_report\": true, \"unused\": false, \"dead\": false, \"uses\": "
      "[{\"line\": 2, \"kind\": \"call\", \"whole\": true, \"in_report\": true, \"column\": 29}, "
      "{\"line\": 6, \"kind\": \"other\", \"whole\": true, \"in_report\": true, \"column\": 32}, "
      "{\"line\": 11, \"kind\": \"call\", \"whole\": false, \"in_report\": true, \"column\": "
      "29}]},\n"
      "{\"name\": \"READ\", \"kind\": \"Code\", \"line\": 9, \"original_line\": 3, \"part\": "
      "\"READ.INC\", \"in_report\": true, \"unused\": false, \"dead\": false, \"uses\": "
      "[{\"line\": 2, \"kind\": \"call\", \"whole\": true, \"in_report\": true, \"column\": 29}, "
      "{\"line\": 6, \"kind\": \"other\", \"whole\": true, \"in_report\": true, \"column\": 32}, "
      "{\"line\": 11, \"kind\": \"call\", \"whole\": false, \"in_report\": true, \"column\": "
      "29}]},\n"
      "{\"name\": \"OLD\", \"kind\": \"Procedure\", \"line\": 10, \"original_line\": 7, \"part\": "
      "\"\", \"in_report\": true, \"unused\": true, \"dead\": true, \"uses\": []},\n"
      "{\"name\": \"OLD\", \"kind\": \"Code\", \"line\": 12, \"original_line\": 9, \"part\": \"\", "
      "\"in_report\": true, \"unused\": true, \"dead\": true, \"uses\": []},\n"
      "{\"name\": \"MSG\", \"kind\": \"Data\", \"line\": 13, \"original_line\": 10, \"part\": "
      "\"\", \"in_report\": true, \"unused\": false, \"dead\": false, \"uses\": [{\"line\": 3, "
      "\"kind\": \"address\", \"whole\": true, \"in_report\": true, \"column\": 38}, {\"line\": "
      "14, \"kind\": \"data\", \"whole\": true, \"in_report\": true, \"column\": 33}]},\n"
      "{\"name\": \"\\\"A,B\\\"\", \"kind\": \"Data\", \"line\": 14, \"original_line\": 11, "
      "\"part\": \"\", \"in_report\": true, \"unused\": true, \"dead\": false, \"uses\": []},\n"
      "{\"name\": \"END\", \"kind\": \"Code\", \"line\": 15, \"original_line\": 12, \"part\": "
      "\"\", \"in_report\": true, \"unused\": false, \"dead\": false, \"uses\": [{\"line\": 5, "
      "\"kind\": \"other\", \"whole\": false, \"in_report\": true, \"column\": 29}, {\"line\": 9, "
      "\"kind\": \"other\", \"whole\": false, \"in_report\": true, \"column\": 29}, {\"line\": 12, "
      "\"kind\": \"other\", \"whole\": false, \"in_report\": true, \"column\": 28}]}\n"
      "], \"procedures\": [\n"
      "{\"name\": \"MAIN\", \"line\": 1, \"end\": 5, \"calls\": [\"READ\"], \"called_from\": [], "
      "\"callers\": []},\n"
      "{\"name\": \"READ\", \"line\": 7, \"end\": 9, \"calls\": [], \"called_from\": [\"MAIN\"], "
      "\"callers\": [{\"name\": \"MAIN\", \"line\": 2}]},\n"
      "{\"name\": \"OLD\", \"line\": 10, \"end\": 12, \"calls\": [], \"called_from\": [], "
      "\"callers\": []}\n"
      "]}\n");
}

TEST_F(CrossReferenceExportTest, GivesTheWholeCrossReferenceAsCsv) {
  // A name with a comma or quote in quotes, its quotes doubled; a label without uses on one row.
  EXPECT_EQ(cross_reference_csv(analysis),
            "name,kind,line,original_line,part,in_report,unused,dead,use_line,use_kind,whole\r\n"
            "MAIN,Procedure,1,1,,true,false,false,15,other,true\r\n"
            "MAIN,Code,5,5,,true,false,false,15,other,true\r\n"
            "READ,Procedure,7,1,READ.INC,true,false,false,2,call,true\r\n"
            "READ,Procedure,7,1,READ.INC,true,false,false,6,other,true\r\n"
            "READ,Procedure,7,1,READ.INC,true,false,false,11,call,false\r\n"
            "READ,Code,9,3,READ.INC,true,false,false,2,call,true\r\n"
            "READ,Code,9,3,READ.INC,true,false,false,6,other,true\r\n"
            "READ,Code,9,3,READ.INC,true,false,false,11,call,false\r\n"
            "OLD,Procedure,10,7,,true,true,true,,,\r\n"
            "OLD,Code,12,9,,true,true,true,,,\r\n"
            "MSG,Data,13,10,,true,false,false,3,address,true\r\n"
            "MSG,Data,13,10,,true,false,false,14,data,true\r\n"
            "\"\"\"A,B\"\"\",Data,14,11,,true,true,false,,,\r\n"
            "END,Code,15,12,,true,false,false,5,other,false\r\n"
            "END,Code,15,12,,true,false,false,9,other,false\r\n"
            "END,Code,15,12,,true,false,false,12,other,false\r\n");
}

} // namespace
} // namespace morvane
