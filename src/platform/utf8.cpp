/*
 * Converts text between code points, wchar_t strings and UTF-8 bytes. Encoding goes through
 * append_point, and loose decoding through utf8_next, which moves at least one byte forward, so
 * the loops built on it end even on broken input. That loose pair lets lone surrogates pass both
 * ways, while is_valid_utf8 applies the strict rules. utf8_text joins the two: it encodes loosely,
 * checks strictly, and replaces only the pieces that fail.
 */
#include "platform/utf8.h"

#include "platform/ascii.h"

namespace platform {

namespace {

// The lead byte carries the length in its high bits, and each later byte carries six bits: U+20AC
// becomes E2 82 AC.
void append_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string utf8_bytes(const std::u32string& points) {
  std::string out;
  out.reserve(points.size());
  for (const char32_t c : points) append_point(out, c);
  return out;
}

std::string wide_utf8(std::wstring_view text) {
  if (ascii::is_plain(text)) return ascii::narrowed(text);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      c &= 0xFFFF;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
        const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Each half of a pair carries ten bits: D83C DF31 gives 0x10000 + (0x3C << 10) + 0x331 =
          // U+1F331.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
    }
    append_point(out, c);
  }
  return out;
}

// pos must lie inside bytes, since the lead byte is read unchecked.
std::size_t utf8_next(std::string_view bytes, std::size_t pos, char32_t& c) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  if (n == 1 || pos + n > bytes.size()) {
    c = lead;
    return 1;
  }
  // The shift leaves just the payload bits of the lead: for E6 B0 B4, n is 3, the mask 0x0F, and
  // the point grows from 6 to 0x1B0 to 0x6C34.
  char32_t point = lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if (!is_continuation(bytes[pos + k])) {
      c = lead;
      return 1;
    }
    point = (point << 6) | (static_cast<unsigned char>(bytes[pos + k]) & 0x3F);
  }
  c = point;
  return n;
}

std::wstring utf8_wide(std::string_view bytes) {
  if (ascii::is_plain(bytes)) return ascii::widened(bytes);
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c;
    pos += utf8_next(bytes, pos, c);
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      len = 3;
      if (lead == 0xE0) lo = 0xA0;  // no overlong forms
      if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      len = 4;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
    } else {
      // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
      // and by F5 and up.
      return false;
    }
    // The length test comes first, so that p[i + 1] is not read past the end.
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

std::size_t utf8_prefix(const std::string& bytes, std::size_t limit) {
  // A character takes at least one byte, so no more bytes than limit means no more characters
  // either.
  if (bytes.size() <= limit) return bytes.size();
  std::size_t pos = 0;
  for (std::size_t count = 0; count < limit && pos < bytes.size(); ++count) {
    char32_t c;
    pos += utf8_next(bytes, pos, c);
  }
  return pos;
}

std::string utf8_text(std::wstring_view text) {
  std::string bytes = wide_utf8(text);
  if (is_valid_utf8(bytes)) return bytes;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c;
    // A lone surrogate is read as one three-byte piece and so gives one U+FFFD, not three.
    const std::size_t n = utf8_next(bytes, pos, c);
    const std::string one = bytes.substr(pos, n);
    out += is_valid_utf8(one) ? one : std::string("\xEF\xBF\xBD");
    pos += n;
  }
  return out;
}

}  // namespace platform
