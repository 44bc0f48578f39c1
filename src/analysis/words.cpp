#include "analysis/words.h"

#include "text/text_ops.h"

#include <algorithm>

namespace morvane {

bool is_name_byte(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte == '?' || byte == '@' || byte == '$';
}

bool equal_in_capitals(std::string_view text, std::string_view capitals) {
  return text.size() == capitals.size() &&
         std::equal(
             text.begin(), text.end(), capitals.begin(),
             [](char a, char b) {
               return upper_case_byte(static_cast<unsigned char>(a)) ==
                      static_cast<unsigned char>(b);
             });
}

bool next_word(WordReading &reading, std::string_view &word) {
  const std::string_view text = reading.text;
  std::size_t start = reading.at;
  while (start < text.size() && !is_name_byte(text[start]))
    ++start;
  std::size_t end = start;
  while (end < text.size() && is_name_byte(text[end]))
    ++end;
  reading.at = end;
  word = text.substr(start, end - start);
  return !word.empty();
}

std::string_view second_word(std::string_view rest_text) {
  const std::string_view word = trim_leading_blanks(rest_text);
  return word.substr(0, std::min(word.find(blank), word.size()));
}

} // namespace morvane
