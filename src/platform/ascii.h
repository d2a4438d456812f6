// Plain ASCII texts, which every code page we meet spells as themselves: most texts of a
// settings file are ASCII (names, keys, dates), and copying them is far cheaper than a trip
// through the code page's converter.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

// Whether every character of the text is ASCII.
inline bool is_plain(std::wstring_view text) { return all_bits(text.data(), text.size()) < 0x80; }
// Bytes eight at a time as words, so that a whole settings file is looked over for a byte
// beyond ASCII in about one instruction per eight bytes; it stops at the first such byte.
inline bool is_plain(std::string_view bytes) {
  constexpr std::uint64_t high = 0x8080808080808080ull;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    std::uint64_t w[8];
    std::memcpy(w, p + i, sizeof w);
    seen |= (w[0] | w[1] | w[2] | w[3]) | (w[4] | w[5] | w[6] | w[7]);
    if (seen & high) return false;
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    seen |= w;
  }
  for (; i < n; ++i) seen |= static_cast<unsigned char>(p[i]);
  return (seen & high) == 0;
}

// A text of plain ASCII (see is_plain) as bytes, and back.
inline std::string narrowed(std::wstring_view text) {
  std::string out(text.size(), '\0');
  copy_chars(out.data(), text.data(), text.size());
  return out;
}
inline std::wstring widened(std::string_view bytes) {
  std::wstring out(bytes.size(), L'\0');
  copy_chars(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}

}  // namespace platform::ascii
