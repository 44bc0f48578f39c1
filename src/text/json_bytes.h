#pragma once

// Bytes as a JSON string, for the texts the page's module hands its script.

#include "text/text_ops.h"

#include <string_view>

namespace morvane {

// Appends `bytes` to `json` as a JSON string whose every character is one byte: printable ASCII
// as itself, '"' and '\\' escaped, every other byte as \u00XX. The text is ASCII, and each
// character code of the decoded string is one byte.
void append_json_bytes(Text &json, std::string_view bytes);

} // namespace morvane
