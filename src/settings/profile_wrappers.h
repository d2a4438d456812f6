// The four wrappers through which the program reads and writes its settings file.
//
// Each takes the full settings path and wide texts, converts them to the 8-bit system code
// page and calls one private-profile function. Values are seen with at most 149 characters,
// the section list with at most 2000. None of them lets a failure through: each reports it
// under its own name and returns its neutral result (empty text, 0, empty text, false).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace api {

inline constexpr std::size_t kValueBufferSize = 150;
inline constexpr std::size_t kSectionNamesBufferSize = 2000;

// The value of key in section, or "" when either is missing.
std::wstring API_GetProfileString(const std::wstring& path, std::wstring_view section,
                                  std::wstring_view key);

// The value of key as written in the file, a pair of quotes around the whole value included
// (API_GetProfileString drops it), "" when missing. For a command line, which is taken as
// the user wrote it.
std::wstring API_GetProfileStringAsWritten(const std::wstring& path, std::wstring_view section,
                                           std::wstring_view key);

// The integer value of key, `fallback` when missing; a number that does not fit 16 bits
// silently gives `fallback` as well.
std::int16_t API_GetProfileInt(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, std::int16_t fallback);

// All section names in file order, each followed by one NUL; "" when there are none.
std::wstring API_GetPrivateProfileSectionNames(const std::wstring& path);

// Sets key in section to value. False when the write was refused.
bool WritePrivateProfileString(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, const std::wstring& value);

// True when the value of key as written is longer than the value buffer, so that
// API_GetProfileStringAsWritten returns it cut. Used before a command line is started, whose
// cut form would mean something else.
bool ProfileValueIsCut(const std::wstring& path, std::wstring_view section,
                       std::wstring_view key);

}  // namespace api
