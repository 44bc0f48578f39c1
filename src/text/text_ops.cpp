#include "text/text_ops.h"

#include "text/failure.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvane {

namespace {

// Where each text operation raises its failures.
enum Position : int {
  join_too_long = 101,
  find_start_below_one = 102,
  left_count_negative = 103,
  from_position_below_one = 104,
  part_count_negative = 105,
  part_position_below_one = 106,
  char_code_out_of_range = 107,
};

// Offset of the 1-based position `p` (at least 1), held at the length when it lies beyond it.
std::size_t offset_of(std::string_view text, int p) {
  const auto offset = static_cast<std::size_t>(p) - 1;
  return offset < text.size() ? offset : text.size();
}

} // namespace

int text_length(std::string_view text) {
  return static_cast<int>(text.size());
}

Text join_texts(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > static_cast<std::size_t>(max_text_length))
    raise_failure(failure::text_too_long, join_too_long);
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

bool texts_equal(std::string_view a, std::string_view b) {
  return a == b;
}

int find_text(int start, std::string_view text, std::string_view pattern) {
  if (start < 1)
    raise_failure(failure::illegal_argument, find_start_below_one);
  if (text.empty())
    return 0;
  const auto from = static_cast<std::size_t>(start) - 1;
  if (from >= text.size())
    return 0;
  if (pattern.empty())
    return start;
  const std::size_t found = text.find(pattern, from);
  if (found == std::string_view::npos)
    return 0;
  return static_cast<int>(found) + 1;
}

std::string_view left_part(std::string_view text, int n) {
  if (n < 0)
    raise_failure(failure::illegal_argument, left_count_negative);
  return text.substr(0, static_cast<std::size_t>(n));
}

std::string_view part_from(std::string_view text, int p) {
  if (p < 1)
    raise_failure(failure::illegal_argument, from_position_below_one);
  return text.substr(offset_of(text, p));
}

std::string_view part_of(std::string_view text, int p, int n) {
  if (n < 0)
    raise_failure(failure::illegal_argument, part_count_negative);
  if (p < 1)
    raise_failure(failure::illegal_argument, part_position_below_one);
  return text.substr(offset_of(text, p), static_cast<std::size_t>(n));
}

namespace {

// Writes the capitals of the eight bytes from `from` as one word from `to`, unless one of them
// is above 7Fh: then only a to z change, by 20h each, and adding to every byte at once carries
// into no neighbour. False, writing nothing, when one is above 7Fh.
bool upper_case_word(const char *from, char *to) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t high_bits = 0x80 * ones;
  std::uint64_t word = 0;
  std::memcpy(&word, from, sizeof word);
  if ((word & high_bits) != 0)
    return false;
  const std::uint64_t from_a = word + (0x80 - 'a') * ones;       // high bit set from 'a' on
  const std::uint64_t beyond_z = word + (0x80 - 'z' - 1) * ones; // set beyond 'z'
  word ^= ((from_a ^ beyond_z) & high_bits) >> 2; // 80h >> 2 is the 20h between the cases
  std::memcpy(to, &word, sizeof word);
  return true;
}

} // namespace

// Eight bytes at a time while none of them is above 7Fh, the last eight of a text of eight or
// more as one more word, which may overlap the one before: capitals stay capitals, so bytes
// already written in place are written again unchanged. The byte table does the rest.
void put_upper_case(std::string_view from, char *to) {
  constexpr std::size_t word_size = sizeof(std::uint64_t);
  const std::size_t size = from.size();
  std::size_t at = 0;
  while (at + word_size <= size && upper_case_word(from.data() + at, to + at))
    at += word_size;
  if (at == size || (at > 0 && at + word_size > size &&
                     upper_case_word(from.data() + size - word_size, to + size - word_size)))
    return;
  for (; at < size; ++at)
    to[at] = static_cast<char>(upper_case_table[static_cast<unsigned char>(from[at])]);
}

Text upper_case(std::string_view text) {
  Text upper(text);
  put_upper_case(upper, upper.data());
  return upper;
}

Text char_text(int code) {
  if (code < 0 || code > 255)
    raise_failure(failure::illegal_argument, char_code_out_of_range);
  return Text(1, static_cast<char>(code));
}

} // namespace morvane
