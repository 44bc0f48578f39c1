#pragma once

// What the matcher's tests share: a plain search for each name, the reference the matcher is
// checked against, and texts and names made at random.

#include "crossref/matcher/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// Every test runs with both kinds of matcher: names in one table, and names in a table of their
// first bytes with an automaton of the long ones (a limit of 0 bytes leaves no room for the one
// table).
inline constexpr std::size_t table_limits[] = {default_dense_table_limit, 0};

inline const char *kind_of(std::size_t table_limit) {
  return table_limit == 0 ? "matcher by first bytes" : "one-table matcher";
}

// The names of `names` that `find_names` reports for `text`, as name texts in the order found.
inline std::vector<std::string> found_in(const std::vector<std::string_view> &names,
                                         std::string_view text, std::size_t table_limit) {
  const NameMatcher matcher = build_matcher(names, table_limit);
  NameSearch search = start_search(matcher);
  find_names(matcher, text, search);
  std::vector<std::string> texts;
  for (const int name : found_names(search))
    texts.emplace_back(names[static_cast<std::size_t>(name)]);
  return texts;
}

inline std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The numbers of the names that a plain search finds in `text`, ascending.
inline std::vector<int> plainly_found(const std::vector<std::string_view> &names,
                                      std::string_view text) {
  std::vector<int> expected;
  for (std::size_t name = 0; name < names.size(); ++name)
    if (!names[name].empty() && text.find(names[name]) != std::string_view::npos)
      expected.push_back(static_cast<int>(name));
  return expected;
}

inline std::vector<int> found_of(const NameSearch &search) {
  const std::span<const int> found = found_names(search);
  return {found.begin(), found.end()};
}

inline std::vector<int> sorted(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

inline std::string repeated(std::size_t count, char byte) {
  return std::string(count, byte);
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

// Names of `length` bytes from `alphabet`, `count` distinct ones.
inline std::vector<std::string> distinct_names(std::size_t count, std::size_t length,
                                               const std::string &alphabet, unsigned seed) {
  RandomTexts texts{std::mt19937(seed), alphabet};
  std::set<std::string> distinct;
  while (distinct.size() < count)
    distinct.insert(texts.next(length, length));
  return {distinct.begin(), distinct.end()};
}

inline std::size_t bytes_of_names(const std::vector<std::string> &names) {
  std::size_t bytes = 0;
  for (const std::string &name : names)
    bytes += name.size();
  return bytes;
}

// Texts pasted from the names whole, with a byte changed and cut short, as a listing's lines
// mention its labels; each text's names agree with a plain search for each name.
inline void expect_agreement_on_pasted_texts(const std::vector<std::string> &owned,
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

} // namespace morvane::testing
