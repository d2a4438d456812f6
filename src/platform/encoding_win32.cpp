// The ANSI code page through MultiByteToWideChar/WideCharToMultiByte, as the "A" profile
// functions use it.
#include "platform/encoding.h"

#include <windows.h>

#include "platform/ascii.h"

namespace platform {

std::string to_system(std::wstring_view text) {
  if (ascii::is_plain(text)) return ascii::narrowed(text);
  // With no output buffer the call only measures. The length is passed explicitly, so n counts no
  // terminating NUL and the string can be sized to it exactly. A result of 0 means failure and
  // gives an empty string.
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

std::wstring from_system(const std::string& bytes) {
  if (ascii::is_plain(bytes)) return ascii::widened(bytes);
  // Measured first as well: in a multi-byte code page the text has fewer wide characters than
  // bytes.
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  }
  return out;
}

// Walks from the first byte, because in a double-byte code page a trail byte can look like a lead
// byte or an ASCII letter when seen alone.
std::size_t whole_characters_prefix(const std::string& bytes, std::size_t limit) {
  const bool utf8 = GetACP() == CP_UTF8;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    std::size_t n = 1;
    if (utf8) {
      // A well-formed lead byte and its continuation bytes; anything else one byte.
      const std::size_t want = lead >= 0xF0 && lead <= 0xF4 ? 4
                               : lead >= 0xE0               ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 1;
      // 0xF5 and above got a want of 3 from the table and are sorted out here. A sequence cut off
      // by the end of the bytes also counts as single bytes.
      if (want > 1 && lead < 0xF5 && pos + want <= bytes.size()) {
        bool whole = true;
        for (std::size_t i = 1; i < want; ++i) {
          whole = whole && (static_cast<unsigned char>(bytes[pos + i]) & 0xC0) == 0x80;
        }
        if (whole) n = want;
      }
    } else if (IsDBCSLeadByte(lead) && pos + 1 < bytes.size()) {
      n = 2;
    }
    // A character that would cross the limit is left out whole: "a" followed by E2 82 AC in UTF-8
    // with limit 3 gives 1.
    if (pos + n > limit) break;
    pos += n;
  }
  return pos;
}

// The system functions follow the user's settings by themselves.
void defer_user_locale() {}
void ensure_user_locale() {}

}  // namespace platform
