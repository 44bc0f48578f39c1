#pragma once

// Text operations: byte strings of at most 32750 bytes, positions counted from 1.
// The cutting operations return views into their argument, which must outlive the result.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace morvane {

using Text = std::string;

inline constexpr int max_text_length = 32750;
inline constexpr char blank = ' ';

// Number of bytes of `text`.
int text_length(std::string_view text);

// `a` followed by `b`; failure 15 when the result would exceed 32750 bytes.
Text join_texts(std::string_view a, std::string_view b);

// Same length and the same bytes; case matters.
bool texts_equal(std::string_view a, std::string_view b);

// 1-based position of the first `pattern` in `text` at or after `start`, or 0; failure 5 when
// `start` is below 1. An empty text gives 0, an empty pattern gives `start` when it lies in `text`.
int find_text(int start, std::string_view text, std::string_view pattern);

// The first `n` bytes (the whole text when it is shorter); failure 5 when `n` is negative.
std::string_view left_part(std::string_view text, int n);

// The bytes from position `p` on; failure 5 when `p` is below 1.
std::string_view part_from(std::string_view text, int p);

// At most `n` bytes from position `p` on; failure 5 when `n` is negative or `p` below 1.
std::string_view part_of(std::string_view text, int p, int n);

// `text` without its leading blanks (tabs are not blanks). Inline, since every line of every
// pass is trimmed; the source of a line that gives no label starts with some eight blanks, taken
// eight at a time where the text has eight to read (workload 4: 26.56 M instructions a run before,
// 26.25 M after).
inline std::string_view trim_leading_blanks(std::string_view text) {
  constexpr std::size_t word_size = sizeof(std::uint64_t);
  constexpr std::uint64_t blanks = 0x2020202020202020ULL;
  std::size_t first = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; first + word_size <= text.size(); first += word_size) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + first, word_size);
      if (const std::uint64_t other = word ^ blanks; other != 0)
        return text.substr(first + static_cast<std::size_t>(std::countr_zero(other)) / 8);
    }
  }
  while (first < text.size() && text[first] == blank)
    ++first;
  return text.substr(first);
}

// The first word of `text`: its bytes before the first blank, all of them where it has none.
// Words are short: a plain search beats a call.
inline std::string_view first_word_of(std::string_view text) {
  return text.substr(
      0, static_cast<std::size_t>(std::find(text.begin(), text.end(), blank) - text.begin()));
}

// The capital of every byte, for `upper_case_byte`.
constexpr std::array<unsigned char, 256> make_upper_case_table() {
  std::array<unsigned char, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte)
    table[byte] = static_cast<unsigned char>(byte);
  for (std::size_t byte = 'a'; byte <= 'z'; ++byte)
    table[byte] = static_cast<unsigned char>(byte - 'a' + 'A');
  // The accented small letters of code page 437 that have a capital in it.
  table[0x84] = 0x8E;
  table[0x94] = 0x99;
  table[0x81] = 0x9A;
  table[0x82] = 0x90;
  table[0xA4] = 0xA5;
  table[0x86] = 0x8F;
  table[0x87] = 0x80;
  return table;
}

inline constexpr std::array<unsigned char, 256> upper_case_table = make_upper_case_table();

// The capital of one byte: a-z and seven accented letters of code page 437. Inline: names and
// kind words are upper-cased byte by byte.
inline unsigned char upper_case_byte(unsigned char byte) {
  return upper_case_table[byte];
}

// Writes every byte of `from` mapped through `upper_case_byte` from `to`: room for as many
// bytes, which may be `from`'s own.
void put_upper_case(std::string_view from, char *to);

// `text` with every byte mapped through `upper_case_byte`.
Text upper_case(std::string_view text);

// The one-byte text of `code`; failure 5 when `code` is outside 0 to 255.
Text char_text(int code);

} // namespace morvane
