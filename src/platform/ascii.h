// Plain ASCII texts, which every code page we meet spells as themselves: most texts of a
// settings file are ASCII (names, keys, dates), and copying them is far cheaper than a trip
// through the code page's converter.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform::ascii {

// The bitwise OR of all the characters of a text, eight at a time: at most 0x7F exactly
// when every character is ASCII. (The settings path is handed over on every call, so this
// runs often enough to be worth the unrolling.)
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

// The text as bytes when every character is ASCII; nothing otherwise. The settings path
// comes with every question asked of the settings file, so the thread keeps the last long
// ASCII text it narrowed: a comparison of wide texts is cheaper than looking at each
// character. (ASCII narrows alike in every code page, so the kept bytes never go stale.)
inline std::optional<std::string> narrowed(const std::wstring& text) {
  struct Last {
    std::wstring wide;
    std::string bytes;
  };
  thread_local Last last;
  const std::size_t n = text.size();
  if (n > 15 && n == last.wide.size() && text == last.wide) return last.bytes;
  const wchar_t* p = text.data();
  if (all_bits(p, n) >= 0x80) return std::nullopt;
  std::optional<std::string> out(std::in_place, n, '\0');
  char* d = out->data();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    d[i] = static_cast<char>(p[i]);
    d[i + 1] = static_cast<char>(p[i + 1]);
    d[i + 2] = static_cast<char>(p[i + 2]);
    d[i + 3] = static_cast<char>(p[i + 3]);
  }
  for (; i < n; ++i) d[i] = static_cast<char>(p[i]);
  if (n > 15) last = Last{text, *out};
  return out;
}

// The bytes as wide text when every byte is ASCII; nothing otherwise.
inline std::optional<std::wstring> widened(const std::string& bytes) {
  if (all_bits(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) >= 0x80)
    return std::nullopt;
  return std::wstring(bytes.begin(), bytes.end());
}

}  // namespace platform::ascii
