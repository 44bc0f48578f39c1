#include "crossref/matcher/matcher.h"

#include "crossref/matcher/head_table.h"
#include "crossref/matcher/long_names.h"
#include "crossref/matcher/name_set.h"
#include "crossref/matcher/one_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace morvane {

using namespace matching;

// One of two makes: the one table alone, or the head table of the names up to
// `longest_compared_name` bytes with the long names' automaton of the others.
struct MatcherTables {
  OneTable one_table;
  NameSet compared;
  HeadTable head;
  LongNameAutomaton long_names;
};

namespace {

// The head table of the compared names and the automaton of the long ones, where `all`, the
// set of every name in `order`, is too large for the one table.
void build_parts(MatcherTables &tables, const std::vector<std::string_view> &names,
                 std::vector<std::uint32_t> order, NameSet all) {
  const auto is_long = [&names](std::uint32_t name) {
    return names[name].size() > longest_compared_name;
  };
  std::vector<std::uint32_t> long_order;
  std::copy_if(order.begin(), order.end(), std::back_inserter(long_order), is_long);
  if (long_order.empty()) {
    tables.compared = std::move(all); // every name is compared
  } else {
    all = NameSet{}; // its copy of the long names' bytes would double what their trie takes
    std::erase_if(order, is_long);
    tables.compared = collect_distinct(names, std::move(order));
    tables.long_names =
        automaton_of(names, collect_distinct(names, std::move(long_order), NameBytes::left_out));
  }
  tables.head = head_table_of(tables.compared);
}

// Stamps tell the texts apart; when they run out every name is unstamped.
void next_stamp(NameSearch &search) {
  ++search.stamp;
  if (search.stamp != 0)
    return;
  std::fill(search.stamps.begin(), search.stamps.end(), 0U);
  search.stamp = 1;
}

} // namespace

NameMatcher build_matcher(const std::vector<std::string_view> &names,
                          std::size_t dense_table_limit) {
  if (names.size() > most_names)
    throw std::length_error("too many names for a matcher");
  auto tables = std::make_shared<MatcherTables>();
  std::vector<std::uint32_t> order = sorted_order(names);
  NameSet all = collect_distinct(names, order);
  std::array<std::uint16_t, 256> byte_class{};
  const std::uint32_t classes = classify_bytes(all, byte_class);
  const std::size_t one_table_states =
      distinct_count(all) == 0 ? 0 : states_of_a_fitting_table(all, classes, dense_table_limit);
  if (one_table_states != 0)
    tables->one_table = one_table_of(std::move(all), one_table_states, byte_class, classes);
  else
    build_parts(*tables, names, std::move(order), std::move(all));
  NameMatcher matcher;
  matcher.tables = std::move(tables);
  matcher.name_count = names.size();
  return matcher;
}

std::size_t matcher_bytes(const NameMatcher &matcher) {
  const MatcherTables &tables = *matcher.tables;
  return one_table_bytes(tables.one_table) + set_bytes(tables.compared) +
         head_table_bytes(tables.head) + long_names_bytes(tables.long_names);
}

NameSearch start_search(const NameMatcher &matcher) {
  NameSearch search;
  search.stamps.assign(matcher.name_count, 0U);
  search.found.resize(matcher.name_count); // a text finds each name once at most
  if (!matcher.tables->one_table.rows.empty())
    search.met.resize(distinct_count(matcher.tables->one_table.names));
  return search;
}

// Out of line even where the link optimises across files, so that a profile can count the name
// search by this name (bench/run does).
[[gnu::noinline]] void find_names(const NameMatcher &matcher, std::string_view text,
                                  NameSearch &search) {
  const MatcherTables &tables = *matcher.tables;
  next_stamp(search);
  search.found_count = 0;
  if (!tables.one_table.rows.empty()) {
    find_with_table(Search{tables.one_table.names, text, search}, tables.one_table);
    return;
  }
  find_compared_names(Search{tables.compared, text, search}, tables.head);
  find_long_names(Search{tables.long_names.names, text, search}, tables.long_names);
}

} // namespace morvane
