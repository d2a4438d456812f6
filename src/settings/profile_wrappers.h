// The four wrappers through which the program reads and writes its settings file.
//
// Each takes the full settings path and wide texts and calls one private-profile function,
// which reads the file in its own encoding, whatever the locale. Values are seen with at most 149 characters,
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

// The value of key as a command line, "" when missing. Like API_GetProfileString, one pair
// of quotes around the whole value is dropped, except when the same quote also occurs
// inside it: in "C:\a b\x.exe" "D:\c" the first and the last quote belong to two words.
std::wstring API_GetProfileCommand(const std::wstring& path, std::wstring_view section,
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

enum class TaskWrite { written, refused, task_gone };

// Sets key of a task to value like WritePrivateProfileString, but never adds the task's
// section: a task removed or renamed in the file since it was asked about is not brought
// back (task_gone, nothing written). A failure is reported and counts as refused.
TaskWrite WriteTaskValue(const std::wstring& path, std::wstring_view section,
                         std::wstring_view key, const std::wstring& value);

// True when the value of key as a command line is longer than the value buffer, so that
// API_GetProfileCommand returns it cut. Used before a command line is started, whose
// cut form would mean something else.
bool ProfileValueIsCut(const std::wstring& path, std::wstring_view section,
                       std::wstring_view key);

}  // namespace api
