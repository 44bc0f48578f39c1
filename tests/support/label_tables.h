#pragma once

// Label tables filled by a test, for the passes that read or add to them.

#include "text/numbers.h"
#include "text/text_ops.h"

#include <string_view>
#include <vector>

namespace morvane::testing {

// An entry of the label table as a test sets it.
struct Label {
  Text name;
  std::string_view kind;
  Integer definition_line;
  std::vector<Integer> references;
};

// Sizes the label table for `label_count` entries, as many as `labels` when 0, all in use as
// the definition pass leaves them, and fills its first entries with `labels`.
void create_table(const std::vector<Label> &labels, Integer label_count = 0);

} // namespace morvane::testing
