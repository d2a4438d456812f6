// Plain ASCII texts, which every code page we meet spells as themselves: most texts of a
// settings file are ASCII (names, keys, dates), and copying them is far cheaper than a trip
// through the code page's converter.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform::ascii {

// The bitwise OR of all the characters of a text, eight at a time: at most 0x7F exactly
// when every character is ASCII.
template <class Char>
unsigned long all_bits(const Char* p, std::size_t n) {
  unsigned long seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    seen |= static_cast<unsigned long>(p[i] | p[i + 1] | p[i + 2] | p[i + 3] | p[i + 4] |
                                       p[i + 5] | p[i + 6] | p[i + 7]);
  }
  for (; i < n; ++i) seen |= static_cast<unsigned long>(p[i]);
  return seen;
}

// Copies n characters of one width into another, four at a time.
template <class To, class From>
void copy_chars(To* to, const From* from, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    to[i] = static_cast<To>(from[i]);
    to[i + 1] = static_cast<To>(from[i + 1]);
    to[i + 2] = static_cast<To>(from[i + 2]);
    to[i + 3] = static_cast<To>(from[i + 3]);
  }
  for (; i < n; ++i) to[i] = static_cast<To>(from[i]);
}

// The text as bytes when every character is ASCII; nothing otherwise.
inline std::optional<std::string> narrowed(const std::wstring& text) {
  if (all_bits(text.data(), text.size()) >= 0x80) return std::nullopt;
  std::optional<std::string> out(std::in_place, text.size(), '\0');
  copy_chars(out->data(), text.data(), text.size());
  return out;
}

// The bytes as wide text when every byte is ASCII; nothing otherwise.
inline std::optional<std::wstring> widened(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (all_bits(p, bytes.size()) >= 0x80) return std::nullopt;
  std::optional<std::wstring> out(std::in_place, bytes.size(), L'\0');
  copy_chars(out->data(), p, bytes.size());
  return out;
}

}  // namespace platform::ascii
