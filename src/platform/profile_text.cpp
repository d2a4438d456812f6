#include "platform/profile_text.h"

#include "platform/encoding.h"
#include "platform/profile_engine.h"
#include "platform/utf8.h"

namespace platform {

namespace {

const std::string kByteOrderMark = "\xFF\xFE";

bool is_high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Code points of UTF-16 units: pairs joined, a lone surrogate kept as itself.
std::u32string from_utf16(const std::u16string& units) {
  std::u32string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (is_high(u) && i + 1 < units.size() && is_low(units[i + 1])) {
      out += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else {
      out += u;
    }
  }
  return out;
}

std::u16string to_utf16(const std::u32string& points) {
  std::u16string out;
  out.reserve(points.size());
  for (const char32_t c : points) {
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The units of a UTF-16 LE file after its byte-order mark; nothing for an odd byte count.
std::optional<std::u16string> units_of(const std::string& file) {
  if ((file.size() - kByteOrderMark.size()) % 2 != 0) return std::nullopt;
  std::u16string units;
  units.reserve(file.size() / 2);
  for (std::size_t i = kByteOrderMark.size(); i + 1 < file.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(file[i]) |
                                   (static_cast<unsigned char>(file[i + 1]) << 8));
  }
  return units;
}

std::string utf16le_file(const std::u16string& units) {
  std::string out = kByteOrderMark;
  out.reserve(out.size() + units.size() * 2);
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// UTF-8 that also carries lone surrogates (as their three-byte form), so that any UTF-16
// text survives the way there and back. The engine only looks at ASCII bytes in it.
std::string to_utf8(const std::u32string& points) { return utf8_bytes(points); }

// The inverse of to_utf8. It only ever reads what to_utf8 made, spliced by the engine at
// ASCII bytes; a byte that starts no sequence is read as itself.
std::u32string from_utf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n == 1 || i + n > text.size()) {
      out += lead;
      ++i;
      continue;
    }
    char32_t c = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += c;
    i += n;
  }
  return out;
}

// The program's wide texts as code points and back: UTF-32 on Linux, UTF-16 on Windows.
std::u32string points_of(const std::wstring& text) {
  if constexpr (sizeof(wchar_t) == 2) {
    return from_utf16(std::u16string(text.begin(), text.end()));
  } else {
    return std::u32string(text.begin(), text.end());
  }
}

std::wstring wide_of(const std::u32string& points) {
  if constexpr (sizeof(wchar_t) == 2) {
    const std::u16string units = to_utf16(points);
    return std::wstring(units.begin(), units.end());
  } else {
    return std::wstring(points.begin(), points.end());
  }
}

// An 8-bit text of the program in the lossless form the UTF-16 file is changed in.
std::string lossless(const std::string& system_text) {
  return to_utf8(points_of(from_system(system_text)));
}

}  // namespace

bool is_utf16le(const std::string& file) { return file.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0; }

std::string profile_text(const std::string& file) {
  if (!is_utf16le(file)) return file;
  // An odd last byte belongs to no character; it is left out of what is read.
  std::string even = file;
  if ((even.size() - kByteOrderMark.size()) % 2 != 0) even.pop_back();
  return to_system(wide_of(from_utf16(*units_of(even))));
}

std::optional<std::string> changed_profile(const std::string& file, const std::string& section,
                                           const std::string& key, const std::string& value,
                                           const std::string& default_eol) {
  if (!is_utf16le(file)) return profile_engine::set_string(file, section, key, value, default_eol);
  const auto units = units_of(file);
  if (!units) return std::nullopt;
  const std::string text = to_utf8(from_utf16(*units));
  const std::string changed = profile_engine::set_string(text, lossless(section), lossless(key),
                                                         lossless(value), default_eol);
  return utf16le_file(to_utf16(from_utf8(changed)));
}

}  // namespace platform
