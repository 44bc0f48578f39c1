#include "analysis/json_writing.h"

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

} // namespace morvane
