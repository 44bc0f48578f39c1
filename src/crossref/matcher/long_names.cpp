#include "crossref/matcher/long_names.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <utility>

namespace morvane::matching {

namespace {

constexpr std::uint32_t first_child_bit = 1U << 31;
constexpr std::uint32_t branches_bit = 1U << 30;
constexpr std::uint32_t fallback_mask = branches_bit - 1;

std::size_t branch_slot_of(std::uint32_t from, unsigned char byte, std::size_t slot_mask) {
  const std::uint64_t key = (std::uint64_t{from} << 8) | byte;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & slot_mask;
}

// The child of `from` on `byte` other than its first, or 0.
std::uint32_t branch_to(const LongNameAutomaton &automaton, std::uint32_t from,
                        unsigned char byte) {
  const std::size_t slot_mask = automaton.branch_edges.size() - 1;
  for (std::size_t slot = branch_slot_of(from, byte, slot_mask);; slot = (slot + 1) & slot_mask) {
    const BranchEdge &edge = automaton.branch_edges[slot];
    if (edge.to == 0)
      return 0;
    if (edge.from == from && automaton.bytes[edge.to] == byte)
      return edge.to;
  }
}

void add_branch(LongNameAutomaton &automaton, std::uint32_t from, std::uint32_t to) {
  const std::size_t slot_mask = automaton.branch_edges.size() - 1;
  std::size_t slot = branch_slot_of(from, automaton.bytes[to], slot_mask);
  while (automaton.branch_edges[slot].to != 0)
    slot = (slot + 1) & slot_mask;
  automaton.branch_edges[slot] = {from, to};
  automaton.links[from] |= branches_bit;
}

// The state after `from` has read `byte`: the child on it of the longest suffix that has one.
std::uint32_t step(const LongNameAutomaton &automaton, std::uint32_t from, unsigned char byte) {
  for (std::uint32_t state = from;;) {
    if (state == 0)
      return automaton.start_edges[byte];
    const std::uint32_t link = automaton.links[state];
    if ((link & first_child_bit) != 0 && automaton.bytes[state + 1] == byte)
      return state + 1;
    if ((link & branches_bit) != 0)
      if (const std::uint32_t to = branch_to(automaton, state, byte); to != 0)
        return to;
    state = link & fallback_mask;
  }
}

// Where a distinct name's states lie, kept while the automaton is made: the first state it adds,
// the bytes it shares with the name before it (its states begin at the depth after those), and
// the state its first one goes on from.
struct NamePath {
  std::uint32_t first_state;
  std::uint32_t shared;
  std::uint32_t parent;
};

// The paths of the set's names in byte order, each going on from the path of the name before it
// where the two part; the count of states, and of edges other than first children, in `states`
// and `branches`.
std::vector<NamePath> paths_of(const std::vector<std::string_view> &given, const NameSet &set,
                               std::size_t &states, std::size_t &branches) {
  std::vector<NamePath> paths(distinct_count(set));
  std::vector<std::uint32_t> path{0}; // path[k]: the state after the first k bytes
  std::string_view previous;
  states = 1;
  branches = 0;
  for (std::size_t d = 0; d < paths.size(); ++d) {
    const std::string_view name = given[set.distinct[d].lead_member];
    const std::size_t shared = common_length(name, previous);
    const auto first = static_cast<std::uint32_t>(states);
    paths[d] = {first, static_cast<std::uint32_t>(shared), path[shared]};
    branches += paths[d].parent != 0 && paths[d].parent + 1 != first ? 1 : 0;
    states += name.size() - shared;
    if (states > fallback_mask)
      throw std::bad_alloc();
    path.resize(shared + 1);
    for (std::size_t k = shared; k < name.size(); ++k)
      path.push_back(static_cast<std::uint32_t>(first + k - shared));
    previous = name;
  }
  return paths;
}

// The trie: each state's byte and which edges leave it.
void add_names(LongNameAutomaton &automaton, const std::vector<std::string_view> &given,
               const std::vector<NamePath> &paths) {
  for (std::size_t d = 0; d < paths.size(); ++d) {
    const std::string_view name = given[automaton.names.distinct[d].lead_member];
    const NamePath &path = paths[d];
    for (std::size_t k = path.shared; k < name.size(); ++k) {
      const std::size_t state = path.first_state + k - path.shared;
      automaton.bytes[state] = byte_at(name, k);
      automaton.links[state] = k + 1 < name.size() ? first_child_bit : 0;
    }
    if (path.parent == 0)
      automaton.start_edges[byte_at(name, 0)] = path.first_state;
    else if (path.parent + 1 == path.first_state)
      automaton.links[path.parent] |= first_child_bit;
    else
      add_branch(automaton, path.parent, path.first_state);
  }
}

// The distinct names in order of the depth their states begin at (a counting sort).
std::vector<std::uint32_t> by_first_depth(const std::vector<NamePath> &paths, std::size_t deepest) {
  std::vector<std::size_t> starts(deepest + 2, 0);
  for (const NamePath &path : paths)
    ++starts[path.shared + 1];
  for (std::size_t depth = 1; depth < starts.size(); ++depth)
    starts[depth] += starts[depth - 1];
  std::vector<std::uint32_t> order(paths.size());
  for (std::size_t d = 0; d < paths.size(); ++d)
    order[starts[paths[d].shared]++] = static_cast<std::uint32_t>(d);
  return order;
}

// A walk over the trie's states a depth at a time, in order of depth: the names with states at
// the depth are kept in a list, which a name joins at its first state's depth and leaves after
// its last, so that no list of states is made.
struct DepthWalk {
  std::vector<std::uint32_t> order; // the distinct names by the depth their states begin at
  std::size_t joined = 0;           // of `order`, those that joined the list
  std::vector<std::uint32_t> names; // the names with a state at `depth`
  std::uint32_t depth = 0;
  std::uint32_t deepest = 0;
};

DepthWalk start_walk(const std::vector<NamePath> &paths, const NameSet &set) {
  DepthWalk walk;
  for (std::size_t d = 0; d < paths.size(); ++d)
    walk.deepest = std::max(walk.deepest, set.distinct[d].length);
  walk.order = by_first_depth(paths, walk.deepest);
  return walk;
}

// Goes on to the next depth: false past the deepest.
bool next_depth(DepthWalk &walk, const std::vector<NamePath> &paths, const NameSet &set) {
  if (walk.depth == walk.deepest)
    return false;
  ++walk.depth;
  std::erase_if(walk.names, [&](std::uint32_t d) { return set.distinct[d].length < walk.depth; });
  for (; walk.joined < walk.order.size() && paths[walk.order[walk.joined]].shared < walk.depth;
       ++walk.joined)
    walk.names.push_back(walk.order[walk.joined]);
  return true;
}

// The state of a name's path at `depth`, a depth its own states hold.
std::uint32_t state_at(const NamePath &path, std::uint32_t depth) {
  return path.first_state + depth - path.shared - 1;
}

std::uint32_t parent_at(const NamePath &path, std::uint32_t depth) {
  return depth == path.shared + 1 ? path.parent : state_at(path, depth) - 1;
}

bool has_output(const LongNameAutomaton &automaton, std::uint32_t state) {
  return (automaton.output_bits[state / 64] >> (state % 64) & 1U) != 0;
}

std::size_t output_rank(const LongNameAutomaton &automaton, std::uint32_t state) {
  const std::uint64_t before =
      automaton.output_bits[state / 64] & ((std::uint64_t{1} << (state % 64)) - 1);
  return automaton.outputs_before[state / 64] + static_cast<std::size_t>(std::popcount(before));
}

// The fallbacks, a depth at a time: a fallback is shallower than its state, so it is complete
// when its state comes. A state has an output where a name ends in it or its fallback has one.
void link_states(LongNameAutomaton &automaton, const std::vector<NamePath> &paths) {
  const NameSet &set = automaton.names;
  for (DepthWalk walk = start_walk(paths, set); next_depth(walk, paths, set);) {
    for (const std::uint32_t d : walk.names) {
      const std::uint32_t state = state_at(paths[d], walk.depth);
      const std::uint32_t parent = parent_at(paths[d], walk.depth);
      const std::uint32_t fallback =
          parent == 0
              ? 0
              : step(automaton, automaton.links[parent] & fallback_mask, automaton.bytes[state]);
      automaton.links[state] |= fallback;
      if (walk.depth == set.distinct[d].length || has_output(automaton, fallback))
        automaton.output_bits[state / 64] |= std::uint64_t{1} << (state % 64);
    }
  }
  std::uint32_t count = 0;
  for (std::size_t word = 0; word < automaton.output_bits.size(); ++word) {
    automaton.outputs_before[word] = count;
    count += static_cast<std::uint32_t>(std::popcount(automaton.output_bits[word]));
  }
}

// The outputs, a depth at a time: a state's own name, else its fallback's output. A name's next
// in its chain is the output of its last state's fallback: the longest name it ends in.
template <typename Output>
void place_outputs(LongNameAutomaton &automaton, const std::vector<NamePath> &paths,
                   std::vector<Output> &outputs) {
  NameSet &set = automaton.names;
  outputs.resize(automaton.outputs_before.back() +
                 static_cast<std::size_t>(std::popcount(automaton.output_bits.back())));
  for (DepthWalk walk = start_walk(paths, set); next_depth(walk, paths, set);) {
    for (const std::uint32_t d : walk.names) {
      const std::uint32_t state = state_at(paths[d], walk.depth);
      const std::uint32_t fallback = automaton.links[state] & fallback_mask;
      const bool inherits = has_output(automaton, fallback);
      const Output inherited = inherits ? outputs[output_rank(automaton, fallback)] : Output{0};
      if (walk.depth == set.distinct[d].length) {
        set.distinct[d].next_in_chain = inherits ? static_cast<std::int32_t>(inherited) : no_name;
        outputs[output_rank(automaton, state)] = static_cast<Output>(d);
      } else if (inherits) {
        outputs[output_rank(automaton, state)] = inherited;
      }
    }
  }
}

} // namespace

LongNameAutomaton automaton_of(const std::vector<std::string_view> &given, NameSet set) {
  LongNameAutomaton automaton;
  automaton.names = std::move(set);
  std::size_t states = 0;
  std::size_t branches = 0;
  const std::vector<NamePath> paths = paths_of(given, automaton.names, states, branches);
  automaton.links.assign(states, 0);
  automaton.bytes.assign(states, 0);
  automaton.output_bits.assign(states / 64 + 1, 0);
  automaton.outputs_before.assign(states / 64 + 1, 0);
  automaton.branch_edges.assign(std::bit_ceil(branches * 10 / 7 + 1), BranchEdge{});
  add_names(automaton, given, paths);
  link_states(automaton, paths);
  if (paths.size() <= std::numeric_limits<std::uint16_t>::max() + std::size_t{1})
    place_outputs(automaton, paths, automaton.narrow_outputs);
  else
    place_outputs(automaton, paths, automaton.wide_outputs);
  return automaton;
}

namespace {

// The long names: the automaton reads the text once; at each byte the names that end there are
// the output of its state and that name's chain.
template <typename Output>
void find_with_outputs(const Search &search, const LongNameAutomaton &automaton,
                       const std::vector<Output> &outputs) {
  std::uint32_t state = 0;
  for (const char byte : search.text) {
    state = step(automaton, state, static_cast<unsigned char>(byte));
    if (has_output(automaton, state))
      report_chain(search, static_cast<std::int32_t>(outputs[output_rank(automaton, state)]));
  }
}

} // namespace

void find_long_names(const Search &search, const LongNameAutomaton &automaton) {
  if (!automaton.narrow_outputs.empty())
    find_with_outputs(search, automaton, automaton.narrow_outputs);
  else if (!automaton.wide_outputs.empty())
    find_with_outputs(search, automaton, automaton.wide_outputs);
}

std::size_t long_names_bytes(const LongNameAutomaton &automaton) {
  return set_bytes(automaton.names) + capacity_bytes(automaton.links) +
         capacity_bytes(automaton.bytes) + capacity_bytes(automaton.output_bits) +
         capacity_bytes(automaton.outputs_before) + capacity_bytes(automaton.narrow_outputs) +
         capacity_bytes(automaton.wide_outputs) + capacity_bytes(automaton.branch_edges);
}

} // namespace morvane::matching
