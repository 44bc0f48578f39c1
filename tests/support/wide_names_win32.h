/*
 * Converts between UTF-8 and UTF-16 by calling the Windows converter twice, once to measure and
 * once to fill a string of that size.
 */
#pragma once

// Names between the tests' UTF-8 and the UTF-16 of Windows' wide-character calls, for the
// Windows test support.

#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace morvane::testing {

inline std::wstring wide(const std::string &bytes) {
  // The converter treats a length of 0 as an error, so empty text returns early.
  if (bytes.empty())
    return {};
  const int size = static_cast<int>(bytes.size());
  // With an explicit size no terminator is counted: "prüf" has 5 bytes and gives a length of 4.
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), length);
  return text;
}

inline std::string utf8(const std::wstring &text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

} // namespace morvane::testing
