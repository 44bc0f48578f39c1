#include "crossref/matcher.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace morvane {

namespace {

constexpr std::uint32_t root = 0;
constexpr std::int32_t no_name = -1;

unsigned char byte_at(std::string_view name, std::size_t offset) {
  return static_cast<unsigned char>(name[offset]);
}

// Name numbers in byte order of their names (string_view compares bytes as unsigned).
std::vector<std::uint32_t> sorted_order(const std::vector<std::string_view> &names) {
  std::vector<std::uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(),
            [&names](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
  return order;
}

// The trie has one node per distinct prefix: each name adds the bytes it does not share with
// the name before it in byte order.
std::size_t count_nodes(const std::vector<std::string_view> &names,
                        const std::vector<std::uint32_t> &order) {
  std::size_t nodes = 1;
  std::string_view previous;
  for (const std::uint32_t number : order) {
    const std::string_view name = names[number];
    const auto differs = std::mismatch(name.begin(), name.end(), previous.begin(), previous.end());
    nodes += static_cast<std::size_t>(name.end() - differs.first);
    previous = name;
  }
  return nodes;
}

// Builds the trie level by level. A node stands for the run of sorted names that share its
// prefix; its children split that run by the byte after the prefix, in byte order.
void build_trie(NameMatcher &matcher, const std::vector<std::string_view> &names) {
  const std::vector<std::uint32_t> order = sorted_order(names);
  const std::size_t node_total = count_nodes(names, order);
  matcher.first_edge.reserve(node_total + 1);
  matcher.edge_bytes.reserve(node_total - 1);
  matcher.node_name.assign(node_total, no_name);
  std::vector<std::uint32_t> run_start(node_total);
  std::vector<std::uint32_t> run_end(node_total);
  std::vector<std::uint32_t> depth(node_total);
  run_start[root] = 0;
  run_end[root] = static_cast<std::uint32_t>(order.size());
  depth[root] = 0;
  std::uint32_t made = 1;
  for (std::uint32_t node = 0; node < made; ++node) {
    matcher.first_edge.push_back(static_cast<std::uint32_t>(matcher.edge_bytes.size()));
    std::uint32_t next = run_start[node];
    const std::uint32_t end = run_end[node];
    const std::uint32_t offset = depth[node];
    // The name that is the prefix itself sorts first in its run.
    if (next < end && names[order[next]].size() == offset) {
      matcher.node_name[node] = static_cast<std::int32_t>(order[next]);
      ++next;
    }
    while (next < end) {
      const unsigned char byte = byte_at(names[order[next]], offset);
      std::uint32_t run_stop = next + 1;
      while (run_stop < end && byte_at(names[order[run_stop]], offset) == byte) {
        ++run_stop;
      }
      matcher.edge_bytes.push_back(byte);
      run_start[made] = next;
      run_end[made] = run_stop;
      depth[made] = offset + 1;
      ++made;
      next = run_stop;
    }
  }
  matcher.first_edge.push_back(static_cast<std::uint32_t>(matcher.edge_bytes.size()));
}

// The child of `node` along `byte`, or the root when there is none.
std::uint32_t child_of(const NameMatcher &matcher, std::uint32_t node, unsigned char byte) {
  const unsigned char *first = matcher.edge_bytes.data() + matcher.first_edge[node];
  const unsigned char *last = matcher.edge_bytes.data() + matcher.first_edge[node + 1];
  const unsigned char *found = std::lower_bound(first, last, byte);
  if (found == last || *found != byte) {
    return root;
  }
  return static_cast<std::uint32_t>(found - matcher.edge_bytes.data()) + 1;
}

// The state after reading `byte` in `state`: the longest suffix of the text read so far that is
// a prefix of some name.
std::uint32_t next_state(const NameMatcher &matcher, std::uint32_t state, unsigned char byte) {
  while (state != root) {
    const std::uint32_t child = child_of(matcher, state, byte);
    if (child != root) {
      return child;
    }
    state = matcher.failure[state];
  }
  return matcher.root_next[byte];
}

// Nodes are numbered level by level, so a node's failure target, one level up at least, and
// that target's output link are settled before the node itself.
void link_failures(NameMatcher &matcher) {
  const std::size_t node_total = matcher.node_name.size();
  matcher.root_next.assign(256, root);
  matcher.failure.assign(node_total, root);
  matcher.output_link.assign(node_total, root);
  for (std::uint32_t edge = matcher.first_edge[root]; edge < matcher.first_edge[root + 1]; ++edge) {
    matcher.root_next[matcher.edge_bytes[edge]] = edge + 1;
  }
  for (std::uint32_t node = 1; node < node_total; ++node) {
    for (std::uint32_t edge = matcher.first_edge[node]; edge < matcher.first_edge[node + 1];
         ++edge) {
      const std::uint32_t child = edge + 1;
      const std::uint32_t target =
          next_state(matcher, matcher.failure[node], matcher.edge_bytes[edge]);
      matcher.failure[child] = target;
      matcher.output_link[child] =
          matcher.node_name[target] != no_name ? target : matcher.output_link[target];
    }
  }
}

} // namespace

NameMatcher build_matcher(const std::vector<std::string_view> &names) {
  NameMatcher matcher;
  build_trie(matcher, names);
  link_failures(matcher);
  return matcher;
}

void find_names(const NameMatcher &matcher, std::string_view text, std::uint32_t text_stamp,
                std::vector<std::uint32_t> &stamp, std::vector<int> &found) {
  std::uint32_t state = root;
  for (const char byte : text) {
    state = next_state(matcher, state, static_cast<unsigned char>(byte));
    std::uint32_t node = matcher.node_name[state] != no_name ? state : matcher.output_link[state];
    // A name already stamped for this text had everything below it on the chain stamped with it.
    while (node != root) {
      const auto name = static_cast<std::size_t>(matcher.node_name[node]);
      if (stamp[name] == text_stamp) {
        break;
      }
      stamp[name] = text_stamp;
      found.push_back(static_cast<int>(name));
      node = matcher.output_link[node];
    }
  }
}

} // namespace morvane
