#include "crossref/matcher/matcher.h"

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

// Every test runs with both kinds of matcher: names in one table, and names in a table of their
// first bytes with an automaton of the long ones (a limit of 0 bytes leaves no room for the one
// table).
constexpr std::size_t table_limits[] = {default_dense_table_limit, 0};

const char *kind_of(std::size_t table_limit) {
  return table_limit == 0 ? "matcher by first bytes" : "one-table matcher";
}

// The names of `names` that `find_names` reports for `text`, as name texts in the order found.
std::vector<std::string> found_in(const std::vector<std::string_view> &names, std::string_view text,
                                  std::size_t table_limit) {
  const NameMatcher matcher = build_matcher(names, table_limit);
  NameSearch search = start_search(matcher);
  find_names(matcher, text, search);
  std::vector<std::string> texts;
  for (const int name : found_names(search))
    texts.emplace_back(names[static_cast<std::size_t>(name)]);
  return texts;
}

std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The numbers of the names that a plain search finds in `text`, ascending.
std::vector<int> plainly_found(const std::vector<std::string_view> &names, std::string_view text) {
  std::vector<int> expected;
  for (std::size_t name = 0; name < names.size(); ++name)
    if (!names[name].empty() && text.find(names[name]) != std::string_view::npos)
      expected.push_back(static_cast<int>(name));
  return expected;
}

std::vector<int> found_of(const NameSearch &search) {
  const std::span<const int> found = found_names(search);
  return {found.begin(), found.end()};
}

std::vector<int> sorted(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string repeated(std::size_t count, char byte) {
  return std::string(count, byte);
}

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

// Texts from a small alphabet, so that names share prefixes and suffixes and stand inside each
// other.
struct RandomTexts {
  std::mt19937 random;
  std::string alphabet;

  std::string next(std::size_t shortest, std::size_t longest) {
    std::string text(std::uniform_int_distribution<std::size_t>(shortest, longest)(random), ' ');
    for (char &byte : text)
      byte = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return text;
  }
};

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

// 3,000 names A^4 ... A^3003 in lines of 32,000 "A": a head shared by every name, and names
// that stand at every position. Each line finds them all. The matcher holds the names' bytes
// and little more: the long names share one path of states.
TEST(FindNamesSearchTest, NamesOfOneLetterRepeatedAreAllFoundInALongRun) {
  std::vector<std::string> owned;
  std::size_t name_bytes = 0;
  for (std::size_t length = 4; length <= 3003; ++length) {
    owned.push_back(repeated(length, 'A'));
    name_bytes += length;
  }
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  for (const std::size_t table_limit : table_limits) {
    SCOPED_TRACE(kind_of(table_limit));
    const NameMatcher matcher = build_matcher(names, table_limit);
    EXPECT_LT(matcher_bytes(matcher), 2 * name_bytes);
    NameSearch search = start_search(matcher);
    const std::string text = " " + repeated(32000, 'A') + " ";
    for (int line = 0; line < 3; ++line) {
      find_names(matcher, text, search);
      EXPECT_EQ(found_names(search).size(), names.size());
    }
    find_names(matcher, " " + repeated(100, 'A') + " ", search);
    EXPECT_EQ(sorted(found_of(search)), plainly_found(names, repeated(100, 'A')));
  }
}

// Names of `length` bytes from `alphabet`, `count` distinct ones.
std::vector<std::string> distinct_names(std::size_t count, std::size_t length,
                                        const std::string &alphabet, unsigned seed) {
  RandomTexts texts{std::mt19937(seed), alphabet};
  std::set<std::string> distinct;
  while (distinct.size() < count)
    distinct.insert(texts.next(length, length));
  return {distinct.begin(), distinct.end()};
}

std::size_t bytes_of_names(const std::vector<std::string> &names) {
  std::size_t bytes = 0;
  for (const std::string &name : names)
    bytes += name.size();
  return bytes;
}

// Texts pasted from the names whole, with a byte changed and cut short, as a listing's lines
// mention its labels; each text's names agree with a plain search for each name.
void expect_agreement_on_pasted_texts(const std::vector<std::string> &owned,
                                      std::size_t table_limit) {
  std::vector<std::string_view> names(owned.begin(), owned.end());
  names.push_back(names[1]); // a name given twice
  std::mt19937 random(5);
  const auto any = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  const NameMatcher matcher = build_matcher(names, table_limit);
  NameSearch search = start_search(matcher);
  for (int text_number = 0; text_number < 100; ++text_number) {
    std::string text = " ";
    for (std::size_t pieces = any(4); pieces > 0; --pieces) {
      std::string piece = owned[any(owned.size())];
      if (any(3) == 0)
        piece[any(piece.size())] ^= 1;
      else if (any(3) == 0)
        piece = piece.substr(any(piece.size()));
      text += piece;
      text += text_number % 2 == 0 ? "" : ",";
    }
    find_names(matcher, text, search);
    ASSERT_EQ(sorted(found_of(search)), plainly_found(names, text)) << "text " << text_number;
  }
}

// The hostile shape: distinct names of hundreds of random letters share nothing past their
// first bytes, so their trie has a state for nearly every byte. The matcher stays within 8
// bytes a byte of names.
TEST(LongNamesTest, DistinctLongNamesTakeAtMostEightBytesAByte) {
  const std::vector<std::string> owned =
      distinct_names(300, 300, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 3);
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  EXPECT_LE(matcher_bytes(build_matcher(names)), 8 * bytes_of_names(owned));
  for (const std::size_t table_limit : table_limits) {
    SCOPED_TRACE(kind_of(table_limit));
    expect_agreement_on_pasted_texts(owned, table_limit);
  }
}

// Names of 40 bytes of A with at most one B, and long names of A and B whose every 40 bytes are
// one of them: nearly every state of the long names' paths ends a name, and has an output.
TEST(LongNamesTest, NamesEndingAtNearlyEveryStateTakeAtMostEightBytesAByte) {
  std::vector<std::string> owned;
  constexpr std::size_t window = 40;
  for (std::size_t b = 0; b <= window; ++b) {
    owned.push_back(repeated(window, 'A'));
    if (b < window)
      owned.back()[b] = 'B';
  }
  std::mt19937 random(9);
  std::set<std::string> long_names;
  while (long_names.size() < 300) {
    std::string name = repeated(400, 'A');
    for (std::size_t at = std::uniform_int_distribution<std::size_t>(0, window)(random);
         at < name.size(); at += window + std::uniform_int_distribution<std::size_t>(0, 9)(random))
      name[at] = 'B';
    long_names.insert(name);
  }
  owned.insert(owned.end(), long_names.begin(), long_names.end());
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  EXPECT_LE(matcher_bytes(build_matcher(names, 0)), 8 * bytes_of_names(owned));
  expect_agreement_on_pasted_texts(owned, 0);
}

// Past 65,535 distinct long names their outputs take 32 bits: names of 33 bytes that differ in
// their last four.
TEST(LongNamesTest, MoreDistinctNamesThanSixteenBitsNumberAreAllFound) {
  std::vector<std::string> owned;
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t number = 0; owned.size() < 65'600; ++number) {
    std::string name = repeated(29, 'L');
    for (std::size_t place = 0, rest = number; place < 4; ++place, rest /= digits.size())
      name += digits[rest % digits.size()];
    owned.push_back(name);
  }
  const std::vector<std::string_view> names(owned.begin(), owned.end());
  const NameMatcher matcher = build_matcher(names, 0);
  NameSearch search = start_search(matcher);
  const std::string text = " " + owned[0] + "," + owned[65'599] + "+" + owned[40'000] + "L ";
  find_names(matcher, text, search);
  EXPECT_EQ(sorted(found_of(search)), (std::vector<int>{0, 40'000, 65'599}));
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
