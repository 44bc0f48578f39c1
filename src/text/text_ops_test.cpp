#include "text/text_ops.h"

#include "support/case_names.h"
#include "support/failures.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {
namespace {

using testing::failure_raised_by;

struct FindCase {
  const char *what;
  int start;
  std::string_view text;
  std::string_view pattern;
  int expected;
};

const FindCase find_cases[] = {
    {"empty text with pattern", 1, "", ";", 0},
    {"empty text with empty pattern", 1, "", "", 0},
    {"empty pattern gives start", 1, "AB", "", 1},
    {"empty pattern at last byte", 2, "AB", "", 2},
    {"empty pattern past end", 3, "AB", "", 0},
    {"match at start position", 2, "AB", "B", 2},
    {"match must end within text", 1, "AB", "ABC", 0},
    {"case matters", 1, "ab", "B", 0},
    {"match before start is skipped", 2, "ABAB", "AB", 3},
    {"start past end with pattern", 5, "ABAB", "B", 0},
    {"first of several matches", 1, "X;Y;Z", ";", 2},
    {"pattern equal to text", 1, "MOV", "MOV", 1},
    {"no match", 1, "MOV AX", "BX", 0},
};

class FindTextTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, FollowsItsStepsAtTheEdges) {
  const FindCase &c = GetParam();
  EXPECT_EQ(find_text(c.start, c.text, c.pattern), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, FindTextTest, ::testing::ValuesIn(find_cases),
                         testing::NameFromWhat{});

TEST(FindText, StartBelowOneFailsWith5) {
  EXPECT_EQ(failure_raised_by([] { find_text(0, "AB", "A"); }), 5);
  // The start is checked first: an empty text would otherwise give 0 and no failure.
  EXPECT_EQ(failure_raised_by([] { find_text(-3, "", ""); }), 5);
}

struct CutCase {
  const char *what;
  // A view into a string literal in each case, so it stays valid after the call that made it.
  std::string_view result;
  std::string_view expected;
};

const CutCase cut_cases[] = {
    {"left_part of none", left_part("FOO", 0), ""},
    {"left_part of all", left_part("FOO", 3), "FOO"},
    {"left_part past the end", left_part("FOO", 9), "FOO"},
    {"left_part of some", left_part("FOO", 2), "FO"},
    {"left_part of empty", left_part("", 4), ""},
    {"part_from last byte", part_from("ABC", 3), "C"},
    {"part_from one past the end", part_from("ABC", 4), ""},
    {"part_from far past the end", part_from("ABC", 9), ""},
    {"part_from first byte", part_from("ABC", 1), "ABC"},
    {"part_of cut by the end", part_of("ABCDEFGHIJ", 9, 4), "IJ"},
    {"part_of past the end", part_of("ABCDEFGHIJ", 11, 4), ""},
    {"part_of count 0", part_of("ABCDEFGHIJ", 3, 0), ""},
    {"part_of inside", part_of("ABCDEFGHIJ", 3, 4), "CDEF"},
    {"part_of up to the end", part_of("ABCDEFGHIJ", 7, 4), "GHIJ"},
};

class CuttingTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CuttingTest, GivesTheBytesAtTheEdges) {
  EXPECT_EQ(GetParam().result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, CuttingTest, ::testing::ValuesIn(cut_cases),
                         testing::NameFromWhat{});

// Comparing addresses tells a view from a copy with the same bytes. Position 8 is offset 7, the D
// of DB.
TEST(Cutting, ResultsAreViewsIntoTheArgument) {
  const std::string line = "LABEL  DB 1";
  EXPECT_EQ(left_part(line, 5).data(), line.data());
  EXPECT_EQ(part_from(line, 8).data(), line.data() + 7);
  EXPECT_EQ(part_of(line, 8, 2).data(), line.data() + 7);
  // The cut starts at offset 5 and trimming drops two blanks, which again ends at offset 7.
  EXPECT_EQ(trim_leading_blanks(part_from(line, 6)).data(), line.data() + 7);
}

TEST(Cutting, BadCountOrPositionFailsWith5) {
  EXPECT_EQ(failure_raised_by([] { left_part("FOO", -1); }), 5);
  EXPECT_EQ(failure_raised_by([] { part_from("ABC", 0); }), 5);
  EXPECT_EQ(failure_raised_by([] { part_of("ABC", 1, -1); }), 5);
  EXPECT_EQ(failure_raised_by([] { part_of("ABC", 0, 1); }), 5);
}

// One call for each place in text_ops.cpp that raises a failure. The two calls of part_of have one
// bad argument each, because the count is checked first and would hide a bad position.
TEST(TextFailures, EachFailingPlaceHasItsOwnPosition) {
  std::vector<int> positions;
  const auto record = [&positions](auto action) {
    try {
      action();
    } catch (const RunTimeFailure &raised) {
      positions.push_back(raised.failure_position);
    }
  };
  record([] { find_text(0, "A", "A"); });
  record([] { left_part("A", -1); });
  record([] { part_from("A", 0); });
  record([] { part_of("A", 1, -1); });
  record([] { part_of("A", 0, 1); });
  record([] { char_text(256); });
  record([] { join_texts(std::string(max_text_length, 'x'), "y"); });
  // A call that raised nothing would add no entry, so the count shows that all seven failed.
  ASSERT_EQ(positions.size(), 7U);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    EXPECT_GE(positions[i], 100);
    EXPECT_LE(positions[i], 199);
    // Comparing each position with the earlier ones covers every pair once.
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(positions[i], positions[j]);
  }
}

TEST(TrimLeadingBlanks, RemovesOnlyLeadingBlanks) {
  EXPECT_EQ(trim_leading_blanks("   "), "");
  EXPECT_EQ(trim_leading_blanks(""), "");
  EXPECT_EQ(trim_leading_blanks("\tX"), "\tX");
  EXPECT_EQ(trim_leading_blanks("  A B "), "A B ");
  // The tab ends the trimming, so the blank behind it stays.
  EXPECT_EQ(trim_leading_blanks(" \t X"), "\t X");
}

// Blanks are passed over eight at a time: every count of them, before a word or a byte next to
// a blank's code, on both sides of each word's edge, and texts of blanks alone.
TEST(TrimLeadingBlanks, AnyCountOfBlanksAcrossWordEdges) {
  for (const std::string_view after : {"", "X", "!", "\x1F", "\xA0", "\t  "}) {
    for (std::size_t blanks = 0; blanks <= 25; ++blanks) {
      const std::string text = std::string(blanks, ' ') + std::string(after);
      const std::string_view trimmed = trim_leading_blanks(text);
      const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
      EXPECT_EQ(trimmed.data(), text.data() + first) << blanks << " blanks";
      EXPECT_EQ(trimmed.size(), text.size() - first) << blanks << " blanks";
    }
  }
}

TEST(UpperCase, MapsLettersAndTheSevenAccentedCapitals) {
  EXPECT_EQ(upper_case("mov ax,1"), "MOV AX,1");
  EXPECT_EQ(upper_case("\x84\x94\x81\x82\xA4\x86\x87"), "\x8E\x99\x9A\x90\xA5\x8F\x80");
  EXPECT_EQ(upper_case("\x91"), "\x91");
  EXPECT_EQ(upper_case(""), "");
}

// The expected mapping is written out here instead of being taken from upper_case_table, so a
// wrong entry in that table shows up.
TEST(UpperCase, LeavesEveryOtherByteAlone) {
  const std::vector<std::pair<int, int>> mapped = {
      {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90},
      {0xA4, 0xA5}, {0x86, 0x8F}, {0x87, 0x80},
  };
  for (int byte = 0; byte < 256; ++byte) {
    int expected = byte;
    if (byte >= 'a' && byte <= 'z')
      expected = byte - 'a' + 'A';
    for (const auto &[from, to] : mapped)
      if (byte == from)
        expected = to;
    EXPECT_EQ(upper_case_byte(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
  }
}

// Long texts are mapped eight bytes at a time while no byte is above 7Fh: every byte at every
// place of such a run, and runs broken by a high byte, map as the byte table says, in place and
// copied into other room, at every length.
TEST(UpperCase, LongTextsMapEveryByteAsTheTableDoes) {
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t place = 0; place < 19; ++place) {
      std::string text = "the quick brown fox";
      text[place] = static_cast<char>(byte);
      std::string expected = text;
      for (char &c : expected)
        c = static_cast<char>(upper_case_byte(static_cast<unsigned char>(c)));
      ASSERT_EQ(upper_case(text), expected) << "byte " << byte << " at " << place;
      for (std::size_t length = place + 1; length <= text.size(); ++length) {
        std::string copied(length, '?');
        put_upper_case(std::string_view(text).substr(0, length), copied.data());
        ASSERT_EQ(copied, expected.substr(0, length))
            << "byte " << byte << " at " << place << ", " << length << " bytes copied";
      }
    }
  }
}

TEST(UpperCase, KeepsEmbeddedZeroBytes) {
  // The length is given because a plain literal would end at its zero byte.
  const std::string text("a\0b", 3);
  EXPECT_EQ(upper_case(text), std::string("A\0B", 3));
}

TEST(TextsEqual, ComparesLengthAndExactBytes) {
  EXPECT_FALSE(texts_equal("MOV", "mov"));
  EXPECT_FALSE(texts_equal("A", "A "));
  EXPECT_TRUE(texts_equal("", ""));
  EXPECT_TRUE(texts_equal("\x80\xFF", "\x80\xFF"));
  EXPECT_FALSE(texts_equal("\x80", "\x81"));
}

TEST(JoinTexts, JoinsUpToTheLongestText) {
  EXPECT_EQ(join_texts("", ""), "");
  EXPECT_EQ(join_texts("AB", ""), "AB");
  EXPECT_EQ(join_texts("", "CD"), "CD");
  EXPECT_EQ(join_texts("AB", "CD"), "ABCD");
  // One byte short of the limit, so adding y gives exactly 32750 bytes, which is still allowed.
  const std::string almost_full(max_text_length - 1, 'x');
  EXPECT_EQ(text_length(join_texts(almost_full, "y")), max_text_length);
}

// The limit applies to the sum, so the long text fails on either side.
TEST(JoinTexts, PastTheLongestTextFailsWith15) {
  const std::string full(max_text_length, 'x');
  EXPECT_EQ(failure_raised_by([&full] { join_texts(full, "y"); }), 15);
  EXPECT_EQ(failure_raised_by([&full] { join_texts("y", full); }), 15);
}

TEST(CharText, GivesOneByteAndFailsOutsideAByte) {
  EXPECT_EQ(char_text(12), "\f");
  // Built by count, since a literal holding a zero byte would compare as an empty text.
  EXPECT_EQ(char_text(0), std::string(1, '\0'));
  EXPECT_EQ(char_text(255), "\xFF");
  EXPECT_EQ(failure_raised_by([] { char_text(-1); }), 5);
  EXPECT_EQ(failure_raised_by([] { char_text(256); }), 5);
}

TEST(TextLength, CountsBytes) {
  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length("\x84x"), 2);
  EXPECT_EQ(text_length(std::string(5, '\0')), 5);
}

} // namespace
} // namespace morvane
