#pragma once

// The assembler's words as the analysis reads them: the characters of a name, and words compared
// in capitals.

#include <cstddef>
#include <string_view>

namespace morvane {

// Whether `byte` may stand in a name for the assembler: a letter, a digit, or one of "_?@$". A
// name that one of these touches is part of a longer word.
bool is_name_byte(char byte);

// Whether `text` in capitals is `capitals`.
bool equal_in_capitals(std::string_view text, std::string_view capitals);

// The words of a text, runs of name characters, one after another.
struct WordReading {
  std::string_view text;
  std::size_t at = 0;
};

// The next word of `reading` in `word`; false when there is none.
bool next_word(WordReading &reading, std::string_view &word);

// The second word of a label line, from the text after the label: up to the next blank, as the
// label's kind is decided.
std::string_view second_word(std::string_view rest_text);

} // namespace morvane
