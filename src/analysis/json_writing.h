#pragma once

// Writing JSON texts piece by piece, for the exports: numbers, names of fields and flags. Strings
// are written by `append_json_bytes` (label_table_json.h), one character per byte.

#include "text/text_ops.h"

#include <cstdint>
#include <string_view>

namespace morvane {

// Appends `value` in decimal.
void append_json_number(Text &json, std::int64_t value);

// Appends "true" or "false".
void append_json_flag(Text &json, bool value);

// Appends `"name": `, after ", " unless `first`.
void append_json_key(Text &json, std::string_view name, bool first = false);

// Appends a whole field, `"name": value`, after ", " unless `first`.
void append_number_field(Text &json, std::string_view name, std::int64_t value, bool first = false);
void append_flag_field(Text &json, std::string_view name, bool value, bool first = false);
void append_bytes_field(Text &json, std::string_view name, std::string_view bytes,
                        bool first = false);

} // namespace morvane
