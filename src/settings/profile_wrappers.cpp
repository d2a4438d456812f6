#include "settings/profile_wrappers.h"

#include <limits>

#include "platform/ascii.h"
#include "platform/encoding.h"
#include "platform/private_profile.h"
#include "platform/utf8.h"
#include "report/report.h"

namespace api {

using platform::to_system;

namespace {

// Names, values and answers travel as UTF-8 (platform/private_profile.h).
std::string utf8(std::wstring_view text) { return platform::wide_utf8(text); }
std::wstring wide(const std::string& text) { return platform::utf8_wide(text); }

// The settings path in the system code page. Every call brings the same path, so the thread
// keeps its last conversion: a path of plain ASCII reads alike in every code page, while any
// other is converted afresh on each call, since the locale may have changed in between.
const std::string& system_path(const std::wstring& path) {
  struct Kept {
    std::wstring wide;
    std::string bytes;
    bool ascii = false;
  };
  thread_local Kept kept;
  if (!kept.ascii || path != kept.wide) {
    kept.bytes = to_system(path);
    kept.wide = path;
    kept.ascii = platform::ascii::is_plain(path);
  }
  return kept.bytes;
}

}  // namespace

std::wstring API_GetProfileString(const std::wstring& path, std::wstring_view section,
                                  std::wstring_view key) {
  return globals::guarded(L"API_GetProfileString", std::wstring(), [&](std::wstring& result) {
    result = wide(platform::profile_string(system_path(path), utf8(section), utf8(key), "",
                                           kValueBufferSize));
  });
}

std::wstring API_GetProfileCommand(const std::wstring& path, std::wstring_view section,
                                           std::wstring_view key) {
  return globals::guarded(L"API_GetProfileString", std::wstring(), [&](std::wstring& result) {
    result = wide(platform::profile_command_string(system_path(path), utf8(section), utf8(key),
                                                   kValueBufferSize));
  });
}

std::int16_t API_GetProfileInt(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, std::int16_t fallback) {
  return globals::guarded(L"API_GetProfileInt", std::int16_t{0}, [&](std::int16_t& result) {
    const auto raw = platform::profile_int(system_path(path), utf8(section), utf8(key),
                                           fallback);
    // The function's unsigned answer carries negative numbers as their two's complement.
    const auto value = static_cast<std::int32_t>(raw);
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
      result = fallback;  // too large for the setting: the default applies, without a word
      return;
    }
    result = static_cast<std::int16_t>(value);
  });
}

std::wstring API_GetPrivateProfileSectionNames(const std::wstring& path) {
  return globals::guarded(L"API_GetPrivateProfileSectionNames", std::wstring(),
                          [&](std::wstring& result) {
                            result = wide(platform::profile_section_names(
                                system_path(path), kSectionNamesBufferSize));
                          });
}

bool WritePrivateProfileString(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, const std::wstring& value) {
  return globals::guarded(L"WritePrivateProfileString", false, [&](bool& result) {
    result = platform::profile_write_string(system_path(path), utf8(section), utf8(key),
                                            utf8(value));
  });
}

TaskWrite WriteTaskValue(const std::wstring& path, std::wstring_view section,
                         std::wstring_view key, const std::wstring& value) {
  return globals::guarded(L"WritePrivateProfileString", TaskWrite::refused, [&](TaskWrite& result) {
    switch (platform::profile_update_string(system_path(path), utf8(section), utf8(key),
                                            utf8(value))) {
      case platform::Update::written: result = TaskWrite::written; break;
      case platform::Update::no_section: result = TaskWrite::task_gone; break;
      case platform::Update::refused: result = TaskWrite::refused; break;
    }
  });
}

bool ProfileValueIsCut(const std::wstring& path, std::wstring_view section,
                       std::wstring_view key) {
  return globals::guarded(L"API_GetProfileString", false, [&](bool& result) {
    const std::string p = system_path(path), s = utf8(section), k = utf8(key);
    const std::string seen = platform::profile_command_string(p, s, k, kValueBufferSize);
    // A buffer far larger than any line a user writes shows the whole value.
    const std::string whole = platform::profile_command_string(p, s, k, 65536);
    result = whole.size() > seen.size();
  });
}

}  // namespace api
