// The UTF-8 form of code points, for the texts that leave the program as UTF-8 whatever the
// locale (desktop dialogs, the lossless form of a UTF-16 settings file).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Each code point in its one- to four-byte UTF-8 form. Lone surrogates are encoded like any
// other point (three bytes); a caller that needs valid UTF-8 replaces them first. Never fails.
std::string utf8_bytes(const std::u32string& points);

// Valid UTF-8 of a wide text (UTF-16 pairs joined where wchar_t has 16 bits). What is no
// character (a lone surrogate, a byte of the settings file carried as U+DC80..U+DCFF, a
// value beyond U+10FFFF) becomes U+FFFD. Never fails.
std::string utf8_text(std::wstring_view text);

}  // namespace platform
