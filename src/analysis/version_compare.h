#pragma once

// Two versions of one program's listing compared label by label: labels added, removed or of
// another kind, and uses added or removed. A use is matched by its label's name, its kind, whether
// it is a whole-name use and the text of its line, never by its line's number, so that lines
// moved by others added or removed change nothing.

#include "analysis/listing_analysis.h"
#include "text/text_ops.h"

#include <string_view>
#include <vector>

namespace morvane {

// A use as the versions are compared by it; `line` is only shown.
struct UseKey {
  Text name;
  UseKind kind = UseKind::other;
  bool whole = false;
  Text text;        // its line's source text, before the comment, without blanks around it
  Integer line = 0; // its line's number, as the report gives it
};

// A label as the versions are compared by it: its name, with the kind of its first entry.
struct LabelKey {
  Text name;
  std::string_view kind;
  Integer line = 0;
};

// What one version holds for the comparison: its labels (each name once) and uses, in listing
// order.
struct VersionKeys {
  Text listing;
  std::vector<LabelKey> labels;
  std::vector<UseKey> uses;
};

// The keys of the last run's listing, `listing` by name, whose analysis is `analysis`: the
// listing is read again for the texts of the lines.
VersionKeys version_keys(const ListingAnalysis &analysis, std::string_view listing);

enum class LabelChange { added, removed, kind_changed, uses_changed };

struct LabelDifference {
  Text name;
  LabelChange change = LabelChange::uses_changed;
  std::string_view older_kind;
  std::string_view newer_kind;
  std::vector<UseKey> uses_added;
  std::vector<UseKey> uses_removed;
};

// Every label that differs between the versions: those of the newer one in its order, then those
// only the older one has. A label whose kind changed is that, whatever its uses did.
std::vector<LabelDifference> compare_versions(const VersionKeys &older, const VersionKeys &newer);

// The differences as JSON: {"older": O, "newer": N, "labels": [{"name": ..., "change": "added",
// "removed", "kind" or "uses", "older_kind": ..., "kind": ..., "uses_added": [{"line": ...,
// "kind": ..., "whole": ..., "text": ...}], "uses_removed": [...]}]}.
Text comparison_json(const VersionKeys &older, const VersionKeys &newer,
                     const std::vector<LabelDifference> &differences);

} // namespace morvane
