#include "analysis/json_writing.h"

#include "text/json_bytes.h"

#include <array>
#include <charconv>

namespace morvane {

void append_json_number(Text &json, std::int64_t value) {
  std::array<char, 24> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  static_cast<void>(error); // 24 places hold every 64-bit number
  json.append(digits.data(), end);
}

void append_json_flag(Text &json, bool value) {
  json += value ? "true" : "false";
}

void append_json_key(Text &json, std::string_view name, bool first) {
  if (!first)
    json += ", ";
  json += '"';
  json += name;
  json += "\": ";
}

void append_number_field(Text &json, std::string_view name, std::int64_t value, bool first) {
  append_json_key(json, name, first);
  append_json_number(json, value);
}

void append_flag_field(Text &json, std::string_view name, bool value, bool first) {
  append_json_key(json, name, first);
  append_json_flag(json, value);
}

void append_bytes_field(Text &json, std::string_view name, std::string_view bytes, bool first) {
  append_json_key(json, name, first);
  append_json_bytes(json, bytes);
}

} // namespace morvane
