#pragma once

// Text operations: byte strings of at most 32750 bytes, positions counted from 1.
// The cutting operations return views into their argument, which must outlive the result.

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

// `text` without its leading blanks (tabs are not blanks).
std::string_view trim_leading_blanks(std::string_view text);

// The capital of one byte: a-z and seven accented letters of code page 437.
unsigned char upper_case_byte(unsigned char byte);

// Maps every byte of `text` through `upper_case_byte`.
void upper_case_in_place(Text &text);

// `text` with every byte mapped through `upper_case_byte`.
Text upper_case(std::string_view text);

// The one-byte text of `code`; failure 5 when `code` is outside 0 to 255.
Text char_text(int code);

} // namespace morvane
