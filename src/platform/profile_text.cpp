#include "platform/profile_text.h"

#include "platform/ascii.h"
#include "platform/profile_engine.h"
#include "platform/utf8.h"

namespace platform {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

bool starts_with(const std::string& file, const std::string& mark) {
  return file.compare(0, mark.size(), mark) == 0;
}

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves free stand for the control
// characters of the same number, as Windows converts them, so that every byte reads as a
// character and is written back as itself. The bytes from 0xA0 on are Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string from_windows1252(const std::string& file) {
  std::u32string points;
  points.reserve(file.size());
  for (const char ch : file) {
    const auto byte = static_cast<unsigned char>(ch);
    points += (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : char32_t{byte};
  }
  return utf8_bytes(points);
}

std::optional<std::string> to_windows1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos += utf8_next(text, pos, c);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    std::size_t i = 0;
    while (i < 32 && kWindows1252High[i] != c) ++i;
    if (i == 32) return std::nullopt;  // the code page has no such character
    out += static_cast<char>(0x80 + i);
  }
  return out;
}

bool is_high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code points of the UTF-16 LE units after the mark, pairs joined, a lone surrogate kept
// as itself; an odd last byte is left out.
std::u32string points_of_utf16(const std::string& file) {
  std::u32string out;
  out.reserve(file.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    return static_cast<unsigned char>(file[i]) | (static_cast<unsigned char>(file[i + 1]) << 8);
  };
  for (std::size_t i = kUtf16Mark.size(); i + 1 < file.size(); i += 2) {
    const char32_t u = unit(i);
    if (is_high(u) && i + 3 < file.size() && is_low(unit(i + 2))) {
      out += 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else {
      out += u;
    }
  }
  return out;
}

// Text made by points_of_utf16 and the engine, back in UTF-16 LE with its mark.
std::string utf16le_file(const std::string& text) {
  std::string out = kUtf16Mark;
  out.reserve(out.size() + text.size() * 2);
  auto put = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos += utf8_next(text, pos, c);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace

FileEncoding encoding_of(const std::string& file) {
  if (starts_with(file, kUtf16Mark)) return FileEncoding::Utf16Le;
  if (starts_with(file, kUtf8Mark)) return FileEncoding::Utf8Bom;
  if (ascii::is_plain(file)) return FileEncoding::Ascii;
  if (is_valid_utf8(file)) return FileEncoding::Utf8;
  return FileEncoding::Legacy;
}

bool is_utf16le(const std::string& file) { return starts_with(file, kUtf16Mark); }

std::string profile_text(std::string file, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::Ascii:
    case FileEncoding::Utf8:
      return file;
    case FileEncoding::Utf8Bom:
      return file.substr(kUtf8Mark.size());
    case FileEncoding::Utf16Le:
      return utf8_bytes(points_of_utf16(file));
    case FileEncoding::Legacy:
      break;
  }
  return from_windows1252(file);
}

std::string profile_text(const std::string& file) { return profile_text(file, encoding_of(file)); }

std::optional<std::string> changed_profile(const std::string& file, const std::string& section,
                                           const std::string& key, const std::string& value,
                                           const std::string& default_eol) {
  const FileEncoding encoding = encoding_of(file);
  if (encoding == FileEncoding::Utf16Le && file.size() % 2 != 0) return std::nullopt;
  const std::string changed = profile_engine::set_string(profile_text(file, encoding), section,
                                                         key, value, default_eol);
  std::optional<std::string> out;
  switch (encoding) {
    case FileEncoding::Ascii:
    case FileEncoding::Utf8:
      out = changed;
      break;
    case FileEncoding::Utf8Bom:
      out = kUtf8Mark + changed;
      break;
    case FileEncoding::Utf16Le:
      out = utf16le_file(changed);
      break;
    case FileEncoding::Legacy:
      out = to_windows1252(changed);
      break;
  }
  // The new bytes must read as the text meant: a value that is no UTF-8 would make a UTF-8
  // file Windows-1252, and one that makes a Windows-1252 file well-formed UTF-8 would have
  // it read as UTF-8.
  if (out && profile_text(*out) != changed) return std::nullopt;
  return out;
}

}  // namespace platform
