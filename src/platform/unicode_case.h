// Upper case of a single character, the same on every platform and in every locale.
//
// Section and key names of the settings file match without regard to case for every letter,
// as the Windows functions match them: each character is compared by its simple upper case,
// one character for one (so 'ß' stays 'ß', and "STRASSE" is not "Straße"). A few letters
// whose upper case takes another number of bytes in UTF-8 (dotless i, long s, some phonetic
// letters) are left as they are, so that names that match always have the same length.
// The C library's towupper depends on the locale, which must not decide whether a name is
// found.
#pragma once

namespace platform {

// The simple upper case of a code point, or the code point itself when it has none.
char32_t simple_upper(char32_t c);

}  // namespace platform
