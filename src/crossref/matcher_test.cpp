/*
 * Exercises build_matcher and find_names from four sides: hand-written cases that compare only
 * which names are found, tests that pin the exact order and the stamps left behind, a comparison
 * with a plain search on random input, and a bound on the memory the tables take. In each of them
 * a matcher is built once from a list of names, then find_names is called with a stamp vector of
 * one slot per name and a stamp for the text. Stamps start at 0 and texts are numbered from 1 or
 * higher, because a name whose slot already equals the text's stamp counts as reported.
 */
#include "crossref/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The names of `names` that `find_names` reports for `text`, as name texts in the order found.
std::vector<std::string> found_in(const std::vector<std::string_view> &names,
                                  std::string_view text) {
  const NameMatcher matcher = build_matcher(names);
  std::vector<std::uint32_t> stamp(names.size(), 0);
  std::vector<int> found;
  find_names(matcher, text, 1, stamp, found);
  std::vector<std::string> found_names;
  // Numbers become texts again, so a name given twice and found comes back twice.
  for (const int name : found)
    found_names.emplace_back(names[static_cast<std::size_t>(name)]);
  return found_names;
}

// The order found depends on the search: names of one or two bytes come before longer ones,
// wherever they stand. Sorting takes that out of the comparison but keeps duplicates, so a name
// reported twice still fails.
std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The names are views, which here point into string literals. `found` has to be written in byte
// order, since only the actual result is sorted before the two are compared.
struct MatchCase {
  const char *name;
  std::vector<std::string_view> names;
  std::string text;
  std::vector<std::string> found; // sorted
};

// Test parameters print as their case names.
void PrintTo(const MatchCase &c, std::ostream *out) {
  *out << c.name;
}

class FindNamesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindNamesTest, ReportsEveryNameInTheTextOnce) {
  const MatchCase &c = GetParam();
  EXPECT_EQ(sorted(found_in(c.names, c.text)), c.found);
}

// Names holding a zero byte are given with an explicit length, as a plain literal would end at the
// zero. "AB" and "AB\0" make the same head number, so only the length in the slot's tag tells them
// apart. In NamesAcrossTheRunsOfPositions the text has 130 bytes: WXYZ starts at 62 and runs over
// the border at 64, XYZ starts at 63, the last position of the first run, and QRS at 126, the last
// position with four bytes to read. Case names must be unique and made of letters, digits or
// underscores for GoogleTest to accept them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindNamesTest,
    ::testing::Values(
        MatchCase{"NoNames", {}, " MOV AX,BX ", {}}, MatchCase{"EmptyText", {"A"}, "", {}},
        MatchCase{"AnEmptyNameIsNeverReported", {"", "AB", ""}, " AB ", {"AB"}},
        MatchCase{"NameEqualToTheWholeText", {"BUF"}, "BUF", {"BUF"}},
        MatchCase{"NameLongerThanTheText", {"BUFFER"}, "BUF", {}},
        MatchCase{"NameInsideALongerWord", {"BUF"}, " MOV AX,BUFFER ", {"BUF"}},
        MatchCase{"OverlappingNames", {"AB", "BC"}, "ABC", {"AB", "BC"}},
        MatchCase{"SuffixesOfEachOther", {"ABC", "BC", "C"}, " ABC ", {"ABC", "BC", "C"}},
        MatchCase{"PrefixesOfEachOther", {"A", "AB", "ABC"}, " AB ", {"A", "AB"}},
        MatchCase{"RepeatedNameOnce", {"A"}, "AAAA", {"A"}},
        MatchCase{"FailureLinkKeepsAPartialMatch", {"ABAB", "BAC"}, "ABABAC", {"ABAB", "BAC"}},
        MatchCase{"OutputLinkSkipsUnnamedNodes",
                  {"HE", "SHE", "HIS", "HERS"},
                  "USHERS",
                  {"HE", "HERS", "SHE"}},
        MatchCase{"DeadEndFallsBackToTheRoot", {"XYZ", "YZQ"}, "XYZ", {"XYZ"}},
        MatchCase{"AlmostFoundIsNotFound", {"XYZ"}, "XY XZ YZ", {}},
        MatchCase{"BytesAbove127", {"\x8E\x99", "\x99"}, " \x8E\x99 ", {"\x8E\x99", "\x99"}},
        MatchCase{"LongNamesSharingAHead",
                  {"ABCD", "ABCDE", "ABCDF", "ABCDEFG", "ABC"},
                  " ABCDX ABCDEF ",
                  {"ABC", "ABCD", "ABCDE"}},
        MatchCase{"NamesSharingTheirFirstEightBytes",
                  {"ABCDEFGHJ", "ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ"},
                  " ABCDEFGHIJK ",
                  {"ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ", "ABCDEFGHIJ"}},
        MatchCase{"LongNamesDifferingInTheirLastByte",
                  {"QRSTUVWXYZ0123", "ABCDEFGHIJ", "KLMNOPQRST"},
                  " QRSTUVWXYZ0124 ABCDEFGHIK KLMNOPQRST+X QRSTUVWXYZ0123",
                  {"KLMNOPQRST", "QRSTUVWXYZ0123"}},
        MatchCase{"AHeadWithNoNameAtThePosition", {"ABCDE", "ABCDG"}, "ABCDF", {}},
        MatchCase{"ANameEndingInAZeroByte",
                  {"AB", std::string_view("AB\0", 3), std::string_view("AB\0\0C", 5)},
                  std::string("AB\0\0", 4),
                  {"AB", std::string("AB\0", 3)}},
        MatchCase{"NamesAcrossTheRunsOfPositions",
                  {"WXYZ", "XYZ", "QRS", "ST"},
                  std::string(62, '.') + "WXYZ" + std::string(60, '.') + "QRST",
                  {"QRS", "ST", "WXYZ", "XYZ"}},
        MatchCase{"ControlBytes",
                  {"\t", std::string_view("A\0B", 3)},
                  std::string("A\0B\t", 4),
                  {"\t", std::string("A\0B", 3)}}),
    [](const auto &test_case) { return std::string(test_case.param.name); });

TEST(FindNamesStampTest, EqualNamesAreReportedTogetherInAscendingOrder) {
  const std::vector<std::string_view> names = {"BUF", "XYZ", "BUF", "BUFFER", "BUF"};
  const NameMatcher matcher = build_matcher(names);
  std::vector<std::uint32_t> stamp(names.size(), 0);
  std::vector<int> found;
  find_names(matcher, " MOV BUF,XYZ ", 1, stamp, found);
  // BUF stands before XYZ in the text, so its three numbers come first.
  EXPECT_EQ(found, (std::vector<int>{0, 2, 4, 1}));
  // BUFFER, number 3, is not in the text and keeps its 0.
  EXPECT_EQ(stamp, (std::vector<std::uint32_t>{1, 1, 1, 0, 1}));
}

TEST(FindNamesStampTest, ANameStampedForTheTextIsNotReportedAgain) {
  const std::vector<std::string_view> names = {"A", "BA"};
  const NameMatcher matcher = build_matcher(names);
  std::vector<std::uint32_t> stamp(names.size(), 0);
  std::vector<int> found;

  find_names(matcher, "BA", 7, stamp, found);
  // Both names are short, so they come in order of position: BA at 0, then A at 1.
  EXPECT_EQ(found, (std::vector<int>{1, 0}));
  EXPECT_EQ(stamp, (std::vector<std::uint32_t>{7, 7}));

  find_names(matcher, "XBAX", 7, stamp, found); // same text stamp: nothing new
  EXPECT_EQ(found, (std::vector<int>{1, 0}));

  // find_names only appends, so the earlier results have to be removed by the caller.
  found.clear();
  find_names(matcher, "A", 8, stamp, found); // a new text
  EXPECT_EQ(found, (std::vector<int>{0}));
  // BA is not in the second text and keeps the stamp of the first.
  EXPECT_EQ(stamp, (std::vector<std::uint32_t>{8, 7}));
}

// Every name found, and only those, against a plain search for each name, on names from a small
// alphabet so that they share prefixes and suffixes and stand inside each other.
TEST(FindNamesStampTest, AgreesWithASearchForEachName) {
  // A fixed seed repeats the same names and texts on every run with the same standard library.
  std::mt19937 random(20240601);
  const std::string alphabet = "ABC ";
  const auto random_text = [&](std::size_t shortest, std::size_t longest) {
    std::string text(std::uniform_int_distribution<std::size_t>(shortest, longest)(random), ' ');
    for (char &byte : text)
      byte = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return text;
  };
  for (int round = 0; round < 50; ++round) {
    std::set<std::string> distinct;
    // Names have at least one byte: the plain search would find an empty name everywhere, while
    // the matcher never reports it. Odd rounds go up to nine bytes, past the eight that the sort
    // key holds.
    while (distinct.size() < 40)
      distinct.insert(random_text(1, round % 2 == 0 ? 5 : 9));
    const std::vector<std::string> owned(distinct.begin(), distinct.end());
    const std::vector<std::string_view> names(owned.begin(), owned.end());
    const NameMatcher matcher = build_matcher(names);
    // Shared by all texts of the round without being cleared; the rising text number alone makes
    // old stamps stale.
    std::vector<std::uint32_t> stamp(names.size(), 0);
    for (std::uint32_t text_number = 1; text_number <= 40; ++text_number) {
      // Some texts long enough to pass the runs of 64 positions that are tested together.
      const std::string text = random_text(0, text_number % 4 == 0 ? 200 : 30);
      std::vector<int> found;
      find_names(matcher, text, text_number, stamp, found);
      std::vector<int> expected;
      for (std::size_t name = 0; name < names.size(); ++name)
        if (text.find(names[name]) != std::string::npos)
          expected.push_back(static_cast<int>(name));
      std::sort(found.begin(), found.end());
      // An assertion that ends the test at the first difference, so the message shows one failing
      // text.
      ASSERT_EQ(found, expected) << "round " << round << " text [" << text << "]";
    }
  }
}

// Counts capacity, not size, so that room reserved but unused is part of the total.
template <typename T> std::size_t bytes_of(const std::vector<T> &column) {
  return column.capacity() * sizeof(T);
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

  const std::size_t total = bytes_of(matcher.distinct) + bytes_of(matcher.name_bytes) +
                            bytes_of(matcher.members) + bytes_of(matcher.heads) +
                            bytes_of(matcher.long_head_filter);
  // The expected total is about 1.9 million bytes, the largest part being 30001 distinct entries
  // of 24 bytes; the limit is 6291456.
  EXPECT_LT(total, std::size_t{6} << 20);
  std::vector<std::uint32_t> stamp(names.size(), 0);
  std::vector<int> found;
  // The separators are not in the alphabet, so no other name can match across them. Name 29999 is
  // the last in byte order, whose members end where the extra entry of `distinct` says.
  find_names(matcher, " X," + owned[123] + "+" + owned[29999] + " ", 1, stamp, found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int>{123, 29999}));
}

} // namespace
} // namespace morvane
