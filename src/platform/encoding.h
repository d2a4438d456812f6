// Conversion between the program's wide texts and the 8-bit system code page used in the
// settings file (Windows: the ANSI code page; Linux: the locale's character set).
//
// On Linux, bytes that are not valid in the locale's character set are carried through as
// the code points U+DC80..U+DCFF and turned back into the same bytes, so that a text read
// from the file is written back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string to_system(std::wstring_view text);
std::wstring from_system(const std::string& bytes);

// Number of leading bytes of `bytes` that form whole characters and at most `limit` bytes.
std::size_t whole_characters_prefix(const std::string& bytes, std::size_t limit);

// The user's locale, set when first needed (Linux). Setting it costs about as much as the
// rest of a silent run, and most runs read only ASCII texts and ISO dates, which read alike
// in every locale. So the program's start calls defer_user_locale(), and everything that
// depends on the locale calls ensure_user_locale() first: converting a text that is not
// plain ASCII, reading a date that is not ISO, a system error text, a box, the dialog
// module, the terminal. The first such call does setlocale(LC_ALL, ""); without
// defer_user_locale() (a test that sets its own locale) it does nothing. On Windows both do
// nothing: the system functions take the user's settings themselves.
void defer_user_locale();
void ensure_user_locale();

// The system's text for an errno value, in the user's language (Linux).
std::wstring system_error_text(int error);

}  // namespace platform
