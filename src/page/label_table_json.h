#pragma once

// The label table as JSON, for a page that shows the cross reference as a table of its own.

#include "text/text_ops.h"

#include <string_view>

namespace morvane {

// The first `entry_count` entries of the label table, in table order, as
// {"labels":[{"name":N,"kind":K,"line":D,"refs":[R,...]},...]}: the kind without its trailing
// blank, the references in the order of the report with free positions left out. Every byte of
// a name outside printable ASCII is written as \u00XX, so the text is ASCII and each character
// code of a decoded name is one byte of the listing.
Text label_table_json(int entry_count);

} // namespace morvane
