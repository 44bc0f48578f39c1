#include "crossref/matcher/matcher.h"

#include "crossref/matcher/matcher_test_support.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace morvane {
namespace {

using namespace testing;

struct MatchCase {
  const char *what;
  std::vector<std::string_view> names;
  std::string text;
  std::vector<std::string> found; // sorted
};

class FindNamesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindNamesTest, ReportsEveryNameInTheTextOnce) {
  const MatchCase &c = GetParam();
  for (const std::size_t table_limit : table_limits)
    EXPECT_EQ(sorted(found_in(c.names, c.text, table_limit)), c.found) << kind_of(table_limit);
}

const std::string long_a = repeated(40, 'A');
const std::string every_byte = [] {
  std::string bytes(256, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<char>(k);
  return bytes;
}();
const std::string long_b = repeated(33, 'B') + "C";

const MatchCase match_cases[] = {
    {"no names", {}, " MOV AX,BX ", {}},
    {"empty text", {"A"}, "", {}},
    {"an empty name is never reported", {"", "AB", ""}, " AB ", {"AB"}},
    {"name equal to the whole text", {"BUF"}, "BUF", {"BUF"}},
    {"name longer than the text", {"BUFFER"}, "BUF", {}},
    {"name inside a longer word", {"BUF"}, " MOV AX,BUFFER ", {"BUF"}},
    {"overlapping names", {"AB", "BC"}, "ABC", {"AB", "BC"}},
    {"suffixes of each other", {"ABC", "BC", "C"}, " ABC ", {"ABC", "BC", "C"}},
    {"prefixes of each other", {"A", "AB", "ABC"}, " AB ", {"A", "AB"}},
    {"repeated name once", {"A"}, "AAAA", {"A"}},
    {"a name found where another's start failed", {"ABAB", "BAC"}, "ABABAC", {"ABAB", "BAC"}},
    {"names inside names, not all of them found",
     {"HE", "SHE", "HIS", "HERS"},
     "USHERS",
     {"HE", "HERS", "SHE"}},
    {"a name after the partial match of another", {"XYZ", "YZQ"}, "XYZ", {"XYZ"}},
    {"almost found is not found", {"XYZ"}, "XY XZ YZ", {}},
    {"bytes above 127", {"\x8E\x99", "\x99"}, " \x8E\x99 ", {"\x8E\x99", "\x99"}},
    {"long names sharing a head",
     {"ABCD", "ABCDE", "ABCDF", "ABCDEFG", "ABC"},
     " ABCDX ABCDEF ",
     {"ABC", "ABCD", "ABCDE"}},
    {"names sharing their first eight bytes",
     {"ABCDEFGHJ", "ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ"},
     " ABCDEFGHIJK ",
     {"ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ", "ABCDEFGHIJ"}},
    {"long names differing in their last byte",
     {"QRSTUVWXYZ0123", "ABCDEFGHIJ", "KLMNOPQRST"},
     " QRSTUVWXYZ0124 ABCDEFGHIK KLMNOPQRST+X QRSTUVWXYZ0123",
     {"KLMNOPQRST", "QRSTUVWXYZ0123"}},
    {"a head with no name at the position", {"ABCDE", "ABCDG"}, "ABCDF", {}},
    {"a group whose names share more than their head",
     {"LOOP_ITERATION_01", "LOOP_ITERATION_02", "LOOP_ITERATION_1", "LOOP_ITERATION_"},
     " LOOP_ITERATION_02 LOOP_ITERAT LOOP_ITERATION_1X ",
     {"LOOP_ITERATION_", "LOOP_ITERATION_02", "LOOP_ITERATION_1"}},
    {"a text without the prefix its head's names share",
     {"ABCDEFX1", "ABCDEFX2"},
     " ABCDEFY1 ABCDEZ ABCDEFX",
     {}},
    {"names that tie in the eight bytes after their shared prefix",
     {"ABCDEFGHIJKLMN1", "ABCDEFGHIJKLMN2", "ABCDEFGHIJKLMN", "ABCD"},
     " ABCDEFGHIJKLMN2 ",
     {"ABCD", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN2"}},
    {"a name ending in a zero byte",
     {"AB", std::string_view("AB\0", 3), std::string_view("AB\0\0C", 5)},
     std::string("AB\0\0", 4),
     {"AB", std::string("AB\0", 3)}},
    {"names across the runs of positions",
     {"WXYZ", "XYZ", "QRS", "ST"},
     repeated(62, '.') + "WXYZ" + repeated(60, '.') + "QRST",
     {"QRS", "ST", "WXYZ", "XYZ"}},
    {"control bytes",
     {"\t", std::string_view("A\0B", 3)},
     std::string("A\0B\t", 4),
     {"\t", std::string("A\0B", 3)}},
    {"a name of 33 bytes and its prefix of 32",
     {std::string_view(long_a).substr(0, 33), std::string_view(long_a).substr(0, 32)},
     " " + long_a.substr(0, 32) + " " + long_a.substr(0, 33) + " ",
     {long_a.substr(0, 32), long_a.substr(0, 33)}},
    {"a long name not quite in the text", {long_b}, repeated(40, 'B') + "D", {}},
    {"a long name behind a failed start of itself", {long_b}, repeated(40, 'B') + long_b, {long_b}},
    {"long names inside each other",
     {long_a, std::string_view(long_a).substr(0, 36), "AA"},
     "X" + long_a.substr(0, 39) + "X",
     {"AA", long_a.substr(0, 36)}},
    {"names holding every byte",
     {every_byte, std::string_view(every_byte).substr(250), "\xFF"},
     " " + every_byte.substr(1) + every_byte + " ",
     {every_byte, every_byte.substr(250), "\xFF"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindNamesTest, ::testing::ValuesIn(match_cases),
                         testing::NameFromWhat{});

TEST(FindNamesSearchTest, EqualNamesAreReportedTogetherInAscendingOrder) {
  const std::vector<std::string_view> names = {"BUF", "XYZ", "BUF", "BUFFER", "BUF"};
  for (const std::size_t table_limit : table_limits) {
    const NameMatcher matcher = build_matcher(names, table_limit);
    NameSearch search = start_search(matcher);
    find_names(matcher, " MOV BUF,XYZ ", search);
    EXPECT_EQ(found_of(search), (std::vector<int>{0, 2, 4, 1})) << kind_of(table_limit);
  }
}

TEST(FindNamesSearchTest, EachTextIsSearchedAfreshThroughTheWrapOfTheStamps) {
  const std::vector<std::string_view> names = {"A", "BA", long_a};
  for (const std::size_t table_limit : table_limits) {
    const NameMatcher matcher = build_matcher(names, table_limit);
    NameSearch search = start_search(matcher);
    search.stamp = std::numeric_limits<std::uint32_t>::max() - 2;
    const std::string texts[] = {"BA", "XBAX" + long_a, "A", "BA", long_a, "X"};
    for (const std::string &text : texts) {
      find_names(matcher, text, search);
      EXPECT_EQ(sorted(found_of(search)), plainly_found(names, text))
          << kind_of(table_limit) << ": " << text;
    }
  }
}

struct AgreementCase {
  const char *what;
  std::string alphabet;
  std::size_t longest_name;
  std::size_t longest_text;
};

class FindNamesAgreementTest : public ::testing::TestWithParam<AgreementCase> {};

// Every name found, and only those, against a plain search for each name.
TEST_P(FindNamesAgreementTest, AgreesWithASearchForEachName) {
  const AgreementCase &c = GetParam();
  RandomTexts texts{std::mt19937(20240601), c.alphabet};
  for (int round = 0; round < 50; ++round) {
    std::set<std::string> distinct;
    while (distinct.size() < 40)
      distinct.insert(texts.next(1, round % 2 == 0 ? 5 : c.longest_name));
    const std::vector<std::string> owned(distinct.begin(), distinct.end());
    std::vector<std::string_view> names(owned.begin(), owned.end());
    names.push_back(names[3]);                                   // a name given twice
    const std::size_t table_limit = table_limits[round / 2 % 2]; // short and long names in both
    const NameMatcher matcher = build_matcher(names, table_limit);
    NameSearch search = start_search(matcher);
    for (int text_number = 1; text_number <= 40; ++text_number) {
      // Some texts long enough to pass the runs of 64 positions that are tested together.
      const std::string text = texts.next(0, text_number % 4 == 0 ? c.longest_text : 30);
      find_names(matcher, text, search);
      ASSERT_EQ(sorted(found_of(search)), plainly_found(names, text))
          << kind_of(table_limit) << ", round " << round << " text [" << text << "]";
    }
  }
}

const AgreementCase agreement_cases[] = {
    {"short names", "ABC ", 9, 200},
    {"names up to the longest compared", "AB", 32, 200},
    {"names past the longest compared", "AB", 70, 400},
    {"long names of one letter and a blank", "A ", 60, 300},
};

INSTANTIATE_TEST_SUITE_P(Names, FindNamesAgreementTest, ::testing::ValuesIn(agreement_cases),
                         testing::NameFromWhat{});

// Names of 1 to 14 bytes from a wide alphabet, so that most have a head of their own, in texts
// pasted from the names, from names with their last byte changed and from names cut short, some
// of them at the text's end: a name stands in a text whole, almost whole, or not at all.
TEST(FindNamesSearchTest, NamesWithHeadsOfTheirOwnAgreeWithASearchForEachName) {
  std::mt19937 random(20250105);
  RandomTexts texts{std::mt19937(11), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"};
  std::set<std::string> distinct;
  for (std::size_t length = 1; length <= 14; ++length)
    for (int k = 0; k < 20; ++k)
      distinct.insert(texts.next(length, length));
  const std::vector<std::string> owned(distinct.begin(), distinct.end());
  std::vector<std::string_view> names(owned.begin(), owned.end());
  names.push_back(names[7]); // a name given twice
  const auto any = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (const std::size_t table_limit : table_limits) {
    SCOPED_TRACE(kind_of(table_limit));
    const NameMatcher matcher = build_matcher(names, table_limit);
    NameSearch search = start_search(matcher);
    for (int text_number = 0; text_number < 400; ++text_number) {
      std::string text;
      for (std::size_t pieces = any(6); pieces > 0; --pieces) {
        std::string piece = owned[any(owned.size())];
        if (any(3) == 0)
          piece.back() = piece.back() == 'A' ? 'B' : 'A';
        else if (any(3) == 0)
          piece.resize(any(piece.size()));
        text += piece;
        text += text_number % 2 == 0 ? "" : ",";
      }
      find_names(matcher, text, search);
      ASSERT_EQ(sorted(found_of(search)), plainly_found(names, text)) << "text [" << text << "]";
    }
  }
}

TEST(BuildMatcherTest, ThirtyThousandTenCharacterNamesTakeAFewMegabytes) {
  std::mt19937 random(7);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::set<std::string> distinct;
  while (distinct.size() < 30000) {
    std::string name(10, ' ');
    for (char &byte : name)
      byte = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    distinct.insert(name);
  }
  const std::vector<std::string> owned(distinct.begin(), distinct.end());
  const std::vector<std::string_view> names(owned.begin(), owned.end());

  const NameMatcher matcher = build_matcher(names);

  EXPECT_LT(matcher_bytes(matcher), std::size_t{6} << 20);
  NameSearch search = start_search(matcher);
  find_names(matcher, " X," + owned[123] + "+" + owned[29999] + " ", search);
  EXPECT_EQ(sorted(found_of(search)), (std::vector<int>{123, 29999}));
}

} // namespace
} // namespace morvane
