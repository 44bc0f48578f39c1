#include "crossref/matcher/one_table.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

namespace morvane::matching {

namespace {

// Where a state of the trie came from, kept while the fallbacks are made.
struct TrieStep {
  std::uint32_t parent;
  unsigned char byte;
  std::uint32_t depth;
};

// The states of the trie of the set's names: in byte order a name adds one for each byte after
// those it shares with the name before it.
// The count stops once it is past `most`.
std::size_t trie_size(const NameSet &names,
                      std::size_t most = std::numeric_limits<std::size_t>::max()) {
  std::size_t states = 1;
  std::string_view previous;
  for (std::size_t d = 0; d < distinct_count(names) && states <= most; ++d) {
    const std::string_view name = text_of(names, names.distinct[d]);
    states += name.size() - common_length(name, previous);
    previous = name;
  }
  return states;
}

// The states other than the start in order of depth, by a count of each depth.
std::vector<std::uint32_t> by_depth(const std::vector<TrieStep> &steps, std::size_t deepest) {
  std::vector<std::size_t> starts(deepest + 2, 0);
  for (std::size_t state = 1; state < steps.size(); ++state)
    ++starts[steps[state].depth + 1];
  for (std::size_t depth = 1; depth < starts.size(); ++depth)
    starts[depth] += starts[depth - 1];
  std::vector<std::uint32_t> order(steps.size() - 1);
  for (std::size_t state = 1; state < steps.size(); ++state)
    order[starts[steps[state].depth]++] = static_cast<std::uint32_t>(state);
  return order;
}

// The trie of the set's names, of `states` states (`trie_size`), state 0 the start, and per
// state the distinct name that ends there, or -1. In byte order each name goes on from the path of
// the name before it where the two part.
std::vector<TrieStep> trie_of(const NameSet &names, std::vector<std::int32_t> &ends_here,
                              std::size_t states) {
  std::vector<TrieStep> steps;
  steps.reserve(states);
  ends_here.reserve(states);
  steps.push_back({0, 0, 0});
  ends_here.assign(1, no_name);
  std::vector<std::uint32_t> path{0}; // path[k]: the state after the first k bytes
  std::string_view previous;
  for (std::size_t d = 0; d < distinct_count(names); ++d) {
    const std::string_view name = text_of(names, names.distinct[d]);
    path.resize(common_length(name, previous) + 1);
    for (std::size_t k = path.size() - 1; k < name.size(); ++k) {
      path.push_back(static_cast<std::uint32_t>(steps.size()));
      steps.push_back({path[k], byte_at(name, k), static_cast<std::uint32_t>(k + 1)});
      ends_here.push_back(no_name);
    }
    ends_here[path.back()] = static_cast<std::int32_t>(d);
    previous = name;
  }
  return steps;
}

// The depth of the trie's deepest state.
std::size_t deepest_of(const std::vector<TrieStep> &steps) {
  std::size_t deepest = 0;
  for (const TrieStep &step : steps)
    deepest = std::max<std::size_t>(deepest, step.depth);
  return deepest;
}

std::uint32_t row_length(const OneTable &automaton) {
  return automaton.output_column + 1;
}

// The table is filled a depth at a time, each after those above it: a state's fallback (the
// state of the longest proper suffix of its path that is a path too) is shallower, so its row
// is complete when the state's is made, and a state's row is its fallback's with the state's
// own edges over it. The states that end a name, their own or their fallback's, take the last
// rows, from the end back; the others take the rows after the start's, in order.
struct DenseBuild {
  OneTable &automaton;
  const std::vector<TrieStep> &steps;
  const std::vector<std::int32_t> &ends_here;
  std::vector<std::uint32_t> row_of;       // per state of the trie, where its row begins
  std::vector<std::uint32_t> fallback_row; // per state of the trie
  std::uint32_t next_plain_row;
  std::uint32_t next_output_row;
};

// The state's fallback, its output and, by that, its row.
void place_state(DenseBuild &build, std::uint32_t state) {
  OneTable &automaton = build.automaton;
  const TrieStep &from = build.steps[state];
  const std::uint32_t fallback =
      from.parent == 0
          ? 0
          : automaton.rows[build.fallback_row[from.parent] + automaton.byte_class[from.byte]];
  build.fallback_row[state] = fallback;
  const auto inherited =
      static_cast<std::int32_t>(automaton.rows[fallback + automaton.output_column]);
  std::int32_t output = build.ends_here[state];
  if (output == no_name)
    output = inherited;
  else
    automaton.names.distinct[static_cast<std::size_t>(output)].next_in_chain = inherited;
  const std::uint32_t row = output == no_name ? build.next_plain_row++ : build.next_output_row--;
  build.row_of[state] = row * row_length(automaton);
  automaton.rows[build.row_of[state] + automaton.output_column] =
      static_cast<std::uint32_t>(output);
}

// The states of one depth: first where each leads, then the edges to them, then their rows.
void fill_depth(DenseBuild &build, std::span<const std::uint32_t> states) {
  OneTable &automaton = build.automaton;
  for (const std::uint32_t state : states)
    place_state(build, state);
  for (const std::uint32_t state : states) {
    const TrieStep &from = build.steps[state];
    automaton.rows[build.row_of[from.parent] + automaton.byte_class[from.byte]] =
        build.row_of[state];
  }
  for (const std::uint32_t state : states) {
    const auto fallback = automaton.rows.begin() + build.fallback_row[state];
    std::copy(fallback, fallback + automaton.output_column,
              automaton.rows.begin() + build.row_of[state]);
  }
}

} // namespace

std::uint32_t classify_bytes(const NameSet &names, std::array<std::uint16_t, 256> &byte_class) {
  std::array<bool, 256> held{};
  // The distinct names stand one after another in `name_bytes`, before the room behind the last.
  for (std::size_t k = 0; k + word_bytes < names.name_bytes.size(); ++k)
    held[static_cast<unsigned char>(names.name_bytes[k])] = true;
  std::uint32_t classes = 1;
  for (std::size_t byte = 0; byte < held.size(); ++byte)
    byte_class[byte] = held[byte] ? static_cast<std::uint16_t>(classes++) : std::uint16_t{0};
  return classes;
}

std::size_t states_of_a_fitting_table(const NameSet &set, std::uint32_t classes,
                                      std::size_t limit) {
  const std::size_t most_states = limit / sizeof(std::uint32_t) / (std::size_t{classes} + 1);
  const std::size_t states = trie_size(set, most_states);
  return states <= most_states ? states : 0;
}

OneTable one_table_of(NameSet set, std::size_t states,
                      const std::array<std::uint16_t, 256> &byte_class, std::uint32_t classes) {
  OneTable automaton;
  automaton.byte_class = byte_class;
  automaton.output_column = classes;
  automaton.names = std::move(set);
  std::vector<std::int32_t> ends_here;
  const std::vector<TrieStep> steps = trie_of(automaton.names, ends_here, states);
  automaton.rows.assign(states * row_length(automaton), 0);
  automaton.rows[automaton.output_column] = static_cast<std::uint32_t>(no_name);
  DenseBuild build{automaton,
                   steps,
                   ends_here,
                   std::vector<std::uint32_t>(states, 0),
                   std::vector<std::uint32_t>(states, 0),
                   1,
                   static_cast<std::uint32_t>(states - 1)};
  const std::vector<std::uint32_t> order = by_depth(steps, deepest_of(steps));
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first;
    while (end < order.size() && steps[order[end]].depth == steps[order[first]].depth)
      ++end;
    fill_depth(build, std::span<const std::uint32_t>(order).subspan(first, end - first));
    first = end;
  }
  automaton.first_output_row = build.next_plain_row * row_length(automaton);
  return automaton;
}

// Every name with the one table: a byte of the text leads from one row to the next, and the
// rows from `first_output_row` on are those of states where names end. Four bytes a round
// leave one test of the loop to four bytes (15.1 against 12.5 instructions a byte of text on
// workload 5).
void find_with_table(const Search &search, const OneTable &automaton) {
  const std::uint32_t *const rows = automaton.rows.data();
  const std::uint16_t *const byte_class = automaton.byte_class.data();
  const std::size_t first_output_row = automaton.first_output_row;
  const std::size_t output_column = automaton.output_column;
  std::size_t row = 0;
  const DistinctName *const distinct = search.names.distinct.data();
  std::uint32_t *const stamps = search.record.stamps.data();
  const std::uint32_t stamp = search.record.stamp;
  // The names met are stamped at once, so that one met again is passed over without a call
  // (12.5 against 9.0 instructions a byte on workload 5, where each name stands
  // many times a line), and reported with their chains after the text: the loop calls nothing
  // (workload 4: 31.8 M instructions a run before, 30.8 M after).
  std::uint32_t *const met = search.record.met.data();
  std::size_t met_count = 0;
  const auto step = [&](unsigned char byte) {
    row = rows[row + byte_class[byte]];
    if (row < first_output_row)
      return;
    const std::uint32_t d = rows[row + output_column];
    std::uint32_t &lead_stamp = stamps[distinct[d].lead_member];
    if (lead_stamp == stamp)
      return;
    lead_stamp = stamp;
    met[met_count++] = d;
  };
  const unsigned char *byte = bytes_of(search.text);
  const unsigned char *const end = byte + search.text.size();
  for (; end - byte >= 4; byte += 4) {
    step(byte[0]);
    step(byte[1]);
    step(byte[2]);
    step(byte[3]);
  }
  for (; byte != end; ++byte)
    step(*byte);
  for (std::size_t k = 0; k < met_count; ++k) {
    report_members(search, met[k]);
    report_chain(search, distinct[met[k]].next_in_chain);
  }
}

std::size_t one_table_bytes(const OneTable &table) {
  return set_bytes(table.names) + capacity_bytes(table.rows);
}

} // namespace morvane::matching
