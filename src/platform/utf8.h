// The UTF-8 form of code points, for the texts that leave the program as UTF-8 whatever the
// locale (desktop dialogs, a terminal whose locale is plain ASCII) and for the settings
// file's text as the profile engine reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Each code point in its one- to four-byte UTF-8 form. Lone surrogates are encoded like any
// other point (three bytes); a caller that needs valid UTF-8 replaces them first. Never fails.
std::string utf8_bytes(const std::u32string& points);

// The program's wide text (UTF-32 on Linux, UTF-16 on Windows, pairs joined) as UTF-8; a
// lone surrogate keeps its three-byte form, so that utf8_wide gives the same text back.
std::string wide_utf8(std::wstring_view text);

// The code point at bytes[pos] and the number of bytes it takes. Any lead byte with its
// continuation bytes counts, surrogates included (see wide_utf8); a byte that starts no
// complete sequence is one character of its own value, so no byte is ever lost.
std::size_t utf8_next(std::string_view bytes, std::size_t pos, char32_t& c);

// The inverse of wide_utf8, read with utf8_next.
std::wstring utf8_wide(std::string_view bytes);

// True for well-formed UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Number of leading bytes of `bytes` that hold at most `limit` characters.
std::size_t utf8_prefix(const std::string& bytes, std::size_t limit);

// Valid UTF-8 of a wide text (UTF-16 pairs joined where wchar_t has 16 bits). What is no
// character (a lone surrogate, a byte of the settings file carried as U+DC80..U+DCFF, a
// value beyond U+10FFFF) becomes U+FFFD. Never fails.
std::string utf8_text(std::wstring_view text);

}  // namespace platform
