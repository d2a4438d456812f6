// Settings values that fall back to a default when empty or missing: the dialog texts of
// COMMON and of the task sections. A value the user sets replaces the whole default.
#pragma once

#include <string>

#include "settings/keys.h"
#include "settings/profile_wrappers.h"

namespace settings {

inline std::wstring value_or(const std::wstring& path, const std::wstring& section,
                             const std::wstring& key, const std::wstring& fallback) {
  std::wstring v = api::API_GetProfileString(path, section, key);
  return v.empty() ? fallback : v;
}

inline std::wstring common_text(const std::wstring& path, const std::wstring& key,
                                const std::wstring& fallback) {
  return value_or(path, globals::kCommonSection, key, fallback);
}

}  // namespace settings
