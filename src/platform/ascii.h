// Plain ASCII texts, which every code page we meet spells as themselves: most texts of a
// settings file are ASCII (names, keys, dates), and copying them is far cheaper than a trip
// through the code page's converter.
#pragma once

#include <optional>
#include <string>

namespace platform::ascii {

// The text as bytes when every character is ASCII; nothing otherwise.
inline std::optional<std::string> narrowed(const std::wstring& text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned long>(text[i]) >= 0x80) return std::nullopt;
    out[i] = static_cast<char>(text[i]);
  }
  return out;
}

// The bytes as wide text when every byte is ASCII; nothing otherwise.
inline std::optional<std::wstring> widened(const std::string& bytes) {
  std::wstring out(bytes.size(), L'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80) return std::nullopt;
    out[i] = static_cast<wchar_t>(byte);
  }
  return out;
}

}  // namespace platform::ascii
