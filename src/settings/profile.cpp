/*
 * Reads and writes the settings file by turning path, section and key into the system encoding,
 * calling the platform's profile functions and turning texts back into wide ones. The work of each
 * function runs inside globals::guarded, which is given the name for reports, the neutral result
 * and a lambda that fills in the real one.
 */
#include "settings/profile.h"

#include <limits>

#include "platform/encoding.h"
#include "platform/profile.h"
#include "report/report.h"

namespace api {

using platform::from_system;
using platform::to_system;

// The empty default makes a missing key, a missing section and an empty value look alike to the
// caller.
std::wstring API_GetProfileString(const std::wstring& path, const std::wstring& section,
                                  const std::wstring& key) {
  return globals::guarded(L"API_GetProfileString", std::wstring(), [&](std::wstring& result) {
    result = from_system(platform::profile_string(to_system(path), to_system(section),
                                                  to_system(key), "", kValueBufferSize));
  });
}

// Shares its report name with API_GetProfileString, so a report does not tell which of the two was
// reading.
std::wstring API_GetProfileStringAsWritten(const std::wstring& path, const std::wstring& section,
                                           const std::wstring& key) {
  return globals::guarded(L"API_GetProfileString", std::wstring(), [&](std::wstring& result) {
    result = from_system(platform::profile_string_as_written(to_system(path), to_system(section),
                                                             to_system(key), kValueBufferSize));
  });
}

// A missing key gives the fallback, but the neutral result handed to guarded is 0, whatever the
// fallback is.
std::int16_t API_GetProfileInt(const std::wstring& path, const std::wstring& section,
                               const std::wstring& key, std::int16_t fallback) {
  return globals::guarded(L"API_GetProfileInt", std::int16_t{0}, [&](std::int16_t& result) {
    const auto raw = platform::profile_int(to_system(path), to_system(section), to_system(key),
                                           fallback);
    // The function's unsigned answer carries negative numbers as their two's complement.
    const auto value = static_cast<std::int32_t>(raw);
    // The range has to be tested before narrowing: 65537 cut to 16 bits would pass as 1. A stored
    // -3 arrives as 4294967293 and is -3 again after the cast above.
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
      result = fallback;  // too large for the setting: the default applies, without a word
      return;
    }
    result = static_cast<std::int16_t>(value);
  });
}

// Hands on what fits kSectionNamesBufferSize without testing for a cut, so recognizing an
// incomplete list is left to the caller.
std::wstring API_GetPrivateProfileSectionNames(const std::wstring& path) {
  return globals::guarded(L"API_GetPrivateProfileSectionNames", std::wstring(),
                          [&](std::wstring& result) {
                            result = from_system(platform::profile_section_names(
                                to_system(path), kSectionNamesBufferSize));
                          });
}

// False is also the neutral result, so the return value alone does not separate a refused write
// from a failure.
bool WritePrivateProfileString(const std::wstring& path, const std::wstring& section,
                               const std::wstring& key, const std::wstring& value) {
  return globals::guarded(L"WritePrivateProfileString", false, [&](bool& result) {
    result = platform::profile_write_string(to_system(path), to_system(section), to_system(key),
                                            to_system(value));
  });
}

// Reads the value twice, with the normal and with a huge buffer, and compares the lengths in bytes
// of the system encoding. It must use the same reading and buffer size as
// API_GetProfileStringAsWritten, or its answer would not apply to that function's result.
bool ProfileValueIsCut(const std::wstring& path, const std::wstring& section,
                       const std::wstring& key) {
  return globals::guarded(L"API_GetProfileString", false, [&](bool& result) {
    const std::string p = to_system(path), s = to_system(section), k = to_system(key);
    const std::string seen = platform::profile_string_as_written(p, s, k, kValueBufferSize);
    // A buffer far larger than any line a user writes shows the whole value.
    const std::string whole = platform::profile_string_as_written(p, s, k, 65536);
    result = whole.size() > seen.size();
  });
}

}  // namespace api
