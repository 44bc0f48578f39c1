#include "text/json_bytes.h"

namespace morvane {

void append_json_bytes(Text &json, std::string_view bytes) {
  constexpr std::string_view hex = "0123456789abcdef";
  json += '"';
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      json += c;
    } else {
      json += "\\u00";
      json += hex[byte >> 4];
      json += hex[byte & 0x0f];
    }
  }
  json += '"';
}

} // namespace morvane
