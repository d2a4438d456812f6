// The locale's character set through mbrtowc/wcrtomb. Bytes the character set does not
// accept travel as U+DC80..U+DCFF so that a text read (a path, a program's output) and
// handed back keeps its bytes. A locale whose character set is plain ASCII (C, POSIX, as
// from cron or env -i) cannot say any other letter; there the texts are UTF-8, which
// today's terminals show and in which file names are written.
#include "platform/encoding.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include <langinfo.h>
#include <locale.h>

#include "platform/ascii.h"

namespace platform {

namespace {

constexpr wchar_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF carry the bytes 0x80..0xFF

bool is_escaped_byte(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// Length of the character at bytes[pos]: a NUL, an invalid byte or an unfinished sequence
// counts as one byte. `wc` receives the character, or the escape of the single byte.
std::size_t next_character(const std::string& bytes, std::size_t pos, wchar_t& wc) {
  std::mbstate_t state{};
  const std::size_t r = std::mbrtowc(&wc, bytes.data() + pos, bytes.size() - pos, &state);
  if (r == 0) {
    wc = L'\0';
    return 1;
  }
  // glibc's UTF-8 also decodes sequences beyond U+10FFFF, which are no characters and which
  // no UTF-16 text (a Unicode settings file, Windows) can hold: invalid bytes as well.
  if (r == static_cast<std::size_t>(-1) || r == static_cast<std::size_t>(-2) ||
      static_cast<unsigned long>(wc) > 0x10FFFF) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    // Bytes below 0x80 that the locale rejects cannot be escaped into the range; they
    // stay themselves.
    wc = byte >= 0x80 ? static_cast<wchar_t>(kEscapeBase + byte) : static_cast<wchar_t>(byte);
    return 1;
  }
  return r;
}

bool user_locale_deferred = false;

// While it lives, the thread converts in UTF-8 when the locale's character set is ASCII.
class Utf8InsteadOfAscii {
 public:
  Utf8InsteadOfAscii() {
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) return;
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 != locale_t{}) previous_ = ::uselocale(utf8);
  }
  Utf8InsteadOfAscii(const Utf8InsteadOfAscii&) = delete;
  Utf8InsteadOfAscii& operator=(const Utf8InsteadOfAscii&) = delete;
  ~Utf8InsteadOfAscii() {
    if (previous_ != locale_t{}) ::uselocale(previous_);
  }

 private:
  locale_t previous_{};
};

}  // namespace

void defer_user_locale() { user_locale_deferred = true; }

void ensure_user_locale() {
  if (!user_locale_deferred) return;
  user_locale_deferred = false;
  std::setlocale(LC_ALL, "");
}

std::wstring system_error_text(int error) {
  ensure_user_locale();
  return from_system(std::strerror(error));
}

std::string to_system(std::wstring_view text) {
  if (ascii::is_plain(text)) return ascii::narrowed(text);
  ensure_user_locale();
  const Utf8InsteadOfAscii charset;
  std::string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t c : text) {
    if (is_escaped_byte(c)) {
      out += static_cast<char>(c - kEscapeBase);
      continue;
    }
    const std::size_t n = std::wcrtomb(buffer, c, &state);
    if (n == static_cast<std::size_t>(-1)) {
      // Not in the character set: a question mark, as Windows puts its default character.
      out += '?';
      state = std::mbstate_t{};
      continue;
    }
    out.append(buffer, n);
  }
  return out;
}

std::wstring from_system(const std::string& bytes) {
  if (ascii::is_plain(bytes)) return ascii::widened(bytes);
  ensure_user_locale();
  const Utf8InsteadOfAscii charset;
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    wchar_t wc;
    pos += next_character(bytes, pos, wc);
    out += wc;
  }
  return out;
}

std::size_t whole_characters_prefix(const std::string& bytes, std::size_t limit) {
  // Every ASCII byte is a character of its own in every locale.
  const std::size_t end = bytes.size() < limit ? bytes.size() : limit;
  if (ascii::all_bits(reinterpret_cast<const unsigned char*>(bytes.data()), end) < 0x80) return end;
  ensure_user_locale();
  const Utf8InsteadOfAscii charset;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    wchar_t wc;
    const std::size_t n = next_character(bytes, pos, wc);
    if (pos + n > limit) break;
    pos += n;
  }
  return pos;
}

}  // namespace platform
