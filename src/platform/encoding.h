// Conversion between the program's wide texts and the 8-bit system code page used in the
// settings file (Windows: the ANSI code page; Linux: the locale's character set).
//
// On Linux, bytes that are not valid in the locale's character set are carried through as
// the code points U+DC80..U+DCFF and turned back into the same bytes, so that a text read
// from the file is written back unchanged.
#pragma once

#include <string>

namespace platform {

std::string to_system(const std::wstring& text);
std::wstring from_system(const std::string& bytes);

// Number of leading bytes of `bytes` that form whole characters and at most `limit` bytes.
std::size_t whole_characters_prefix(const std::string& bytes, std::size_t limit);

}  // namespace platform
