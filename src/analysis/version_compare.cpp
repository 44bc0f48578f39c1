#include "analysis/version_compare.h"

#include "analysis/json_writing.h"
#include "analysis/searched_lines.h"
#include "listing/scanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace morvane {

namespace {

// The source text of a line, before the comment, without blanks around it.
std::string_view source_text(std::string_view line) {
  std::string_view source = part_from(line, source_start);
  source = trim_leading_blanks(source.substr(0, source.find(comment_mark)));
  while (!source.empty() && source.back() == blank)
    source.remove_suffix(1);
  return source;
}

bool use_before(const UseKey &a, const UseKey &b) {
  return std::tie(a.kind, a.whole, a.text) < std::tie(b.kind, b.whole, b.text);
}

bool same_use(const UseKey &a, const UseKey &b) {
  return a.kind == b.kind && a.whole == b.whole && a.text == b.text;
}

// The uses of each name, each list in the order uses are compared in.
using UsesByName = std::unordered_map<std::string_view, std::vector<const UseKey *>>;

UsesByName uses_by_name(const VersionKeys &version) {
  UsesByName uses;
  for (const UseKey &use : version.uses)
    uses[use.name].push_back(&use);
  for (auto &[name, list] : uses)
    std::stable_sort(list.begin(), list.end(),
                     [](const UseKey *a, const UseKey *b) { return use_before(*a, *b); });
  return uses;
}

const std::vector<const UseKey *> &uses_of(const UsesByName &uses, std::string_view name) {
  static const std::vector<const UseKey *> none;
  const auto found = uses.find(name);
  return found == uses.end() ? none : found->second;
}

// The uses of one name that only one version has: a merge of the two sorted lists.
void compare_uses(const std::vector<const UseKey *> &older,
                  const std::vector<const UseKey *> &newer, LabelDifference &difference) {
  std::size_t o = 0;
  std::size_t n = 0;
  while (o < older.size() || n < newer.size()) {
    if (o < older.size() && n < newer.size() && same_use(*older[o], *newer[n])) {
      ++o;
      ++n;
    } else if (n == newer.size() || (o < older.size() && use_before(*older[o], *newer[n]))) {
      difference.uses_removed.push_back(*older[o++]);
    } else {
      difference.uses_added.push_back(*newer[n++]);
    }
  }
}

std::unordered_map<std::string_view, const LabelKey *> labels_by_name(const VersionKeys &version) {
  std::unordered_map<std::string_view, const LabelKey *> labels;
  for (const LabelKey &label : version.labels)
    labels.emplace(label.name, &label);
  return labels;
}

std::string_view change_name(LabelChange change) {
  switch (change) {
  case LabelChange::added:
    return "added";
  case LabelChange::removed:
    return "removed";
  case LabelChange::kind_changed:
    return "kind";
  case LabelChange::uses_changed:
    break;
  }
  return "uses";
}

void append_uses(Text &json, const std::vector<UseKey> &uses) {
  json += '[';
  for (const UseKey &use : uses) {
    if (&use != &uses.front())
      json += ", ";
    json += '{';
    append_number_field(json, "line", use.line, true);
    append_bytes_field(json, "kind", use_kind_name(use.kind));
    append_flag_field(json, "whole", use.whole);
    append_bytes_field(json, "text", use.text);
    json += '}';
  }
  json += ']';
}

} // namespace

VersionKeys version_keys(const ListingAnalysis &analysis, std::string_view listing) {
  const UsesTable &table = analysis.uses;
  VersionKeys keys;
  keys.listing = Text(listing);
  for (std::size_t k = 0; k < table.labels.size(); ++k) {
    const AnalysedLabel &label = table.labels[k];
    if (label.name_entry == k + 1)
      keys.labels.push_back({label.name, label.kind, label.line_number});
  }
  const SearchedLines lines = read_searched_lines();
  std::size_t position = 0;
  for (const Use &use : table.uses) {
    while (position < lines.lines.size() && lines.lines[position].index < use.line_index)
      ++position;
    if (position == lines.lines.size() || lines.lines[position].index != use.line_index)
      break; // the listing changed since its analysis
    const SearchedLine &line = lines.lines[position];
    keys.uses.push_back({table.labels[index_of(use.entry)].name, use.kind, use.whole,
                         Text(source_text(text_of(lines, line))), line.number});
  }
  return keys;
}

std::vector<LabelDifference> compare_versions(const VersionKeys &older, const VersionKeys &newer) {
  const auto older_labels = labels_by_name(older);
  const auto newer_labels = labels_by_name(newer);
  const UsesByName older_uses = uses_by_name(older);
  const UsesByName newer_uses = uses_by_name(newer);
  std::vector<LabelDifference> differences;
  for (const LabelKey &label : newer.labels) {
    LabelDifference difference{label.name, LabelChange::uses_changed, {}, label.kind, {}, {}};
    const auto was = older_labels.find(label.name);
    if (was == older_labels.end())
      difference.change = LabelChange::added;
    else
      difference.older_kind = was->second->kind;
    if (difference.change != LabelChange::added && difference.older_kind != label.kind)
      difference.change = LabelChange::kind_changed;
    compare_uses(uses_of(older_uses, label.name), uses_of(newer_uses, label.name), difference);
    if (difference.change != LabelChange::uses_changed || !difference.uses_added.empty() ||
        !difference.uses_removed.empty())
      differences.push_back(std::move(difference));
  }
  for (const LabelKey &label : older.labels) {
    if (newer_labels.contains(label.name))
      continue;
    LabelDifference difference{label.name, LabelChange::removed, label.kind, {}, {}, {}};
    compare_uses(uses_of(older_uses, label.name), {}, difference);
    differences.push_back(std::move(difference));
  }
  return differences;
}

Text comparison_json(const VersionKeys &older, const VersionKeys &newer,
                     const std::vector<LabelDifference> &differences) {
  Text json = "{";
  append_bytes_field(json, "older", older.listing, true);
  append_bytes_field(json, "newer", newer.listing);
  append_json_key(json, "labels");
  json += '[';
  for (const LabelDifference &difference : differences) {
    json += &difference == &differences.front() ? "\n" : ",\n";
    json += '{';
    append_bytes_field(json, "name", difference.name, true);
    append_bytes_field(json, "change", change_name(difference.change));
    append_bytes_field(json, "older_kind", kind_text(difference.older_kind));
    append_bytes_field(json, "kind", kind_text(difference.newer_kind));
    append_json_key(json, "uses_added");
    append_uses(json, difference.uses_added);
    append_json_key(json, "uses_removed");
    append_uses(json, difference.uses_removed);
    json += '}';
  }
  json += differences.empty() ? "]}\n" : "\n]}\n";
  return json;
}

} // namespace morvane
