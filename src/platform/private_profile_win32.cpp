// The private-profile functions on Windows are the kernel32 functions themselves.
#include "platform/private_profile.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/encoding.h"

namespace platform {

std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size) {
  if (buffer_size == 0) return std::string();
  std::vector<char> buffer(buffer_size, ' ');
  const DWORD count = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                               buffer.data(), static_cast<DWORD>(buffer_size),
                                               path.c_str());
  return std::string(buffer.data(), count < buffer_size ? count : buffer_size - 1);
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The value of key as GetPrivateProfileSectionA lists it, which leaves quotes alone: the
// first "name=value" line of the section whose name is the key. Nothing when there is none.
std::optional<std::string> listed_value(const std::string& path, const std::string& section,
                                        const std::string& key) {
  // The listing wants the name without the blanks that GetPrivateProfileStringA ignores.
  const std::string name_of_section = trimmed(section);
  std::vector<char> buffer(32768);
  DWORD count = 0;
  for (;;) {
    count = GetPrivateProfileSectionA(name_of_section.c_str(), buffer.data(),
                                      static_cast<DWORD>(buffer.size()), path.c_str());
    if (count + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
    buffer.resize(buffer.size() * 2);  // the list did not fit
  }
  const std::string wanted = trimmed(key);
  for (std::size_t pos = 0; pos < count;) {
    const std::string line(buffer.data() + pos);
    pos += line.size() + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = trimmed(line.substr(0, equals));
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(name.size()),
                       wanted.data(), static_cast<int>(wanted.size())) == CSTR_EQUAL) {
      return trimmed(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::string profile_command_string(const std::string& path, const std::string& section,
                                      const std::string& key, std::size_t buffer_size) {
  // GetPrivateProfileStringA drops one pair of quotes around the whole value. When the
  // section's listing shows that it dropped them and the same quote occurs in what is left,
  // they belong to the first and the last word and are put back; otherwise its answer
  // stands exactly as it is.
  const std::string seen = profile_string(path, section, key, "", buffer_size);
  const std::string whole = profile_string(path, section, key, "", 65536);
  const auto listed = listed_value(path, section, key);
  if (!listed || listed->size() != whole.size() + 2 || (listed->front() != '"' && listed->front() != '\'') ||
      listed->back() != listed->front() || listed->compare(1, whole.size(), whole) != 0 ||
      whole.find(listed->front()) == std::string::npos) {
    return seen;
  }
  std::string result = *listed;
  if (buffer_size == 0) return std::string();
  if (result.size() > buffer_size - 1) result.resize(whole_characters_prefix(result, buffer_size - 1));
  return result;
}

std::uint32_t profile_int(const std::string& path, const std::string& section,
                          const std::string& key, std::int32_t fallback) {
  return GetPrivateProfileIntA(section.c_str(), key.c_str(), fallback, path.c_str());
}

std::string profile_section_names(const std::string& path, std::size_t buffer_size) {
  if (buffer_size == 0) return std::string();
  std::vector<char> buffer(buffer_size, ' ');
  const DWORD count = GetPrivateProfileSectionNamesA(
      buffer.data(), static_cast<DWORD>(buffer_size), path.c_str());
  return std::string(buffer.data(), count < buffer_size ? count : buffer_size);
}

bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) !=
         0;
}

namespace {

// True when the file has a section of that name, as a question about it would find it.
bool has_section(const std::string& path, const std::string& section) {
  const std::string wanted = trimmed(section);
  std::vector<char> buffer(32768);
  DWORD count = 0;
  for (;;) {
    count = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()),
                                           path.c_str());
    if (count + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
    buffer.resize(buffer.size() * 2);  // the list did not fit
  }
  for (std::size_t pos = 0; pos < count;) {
    const std::string name(buffer.data() + pos);
    pos += name.size() + 1;
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(name.size()),
                       wanted.data(), static_cast<int>(wanted.size())) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

}  // namespace

Update profile_update_string(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& value) {
  // The system's write would add the section; a section that is gone is left gone. Another
  // program could still remove it between the two calls, as between any read and write.
  if (!has_section(path, section)) return Update::no_section;
  return profile_write_string(path, section, key, value) ? Update::written : Update::refused;
}

// The kernel32 functions read the file themselves at every call.
ProfileSnapshot::ProfileSnapshot() = default;
ProfileSnapshot::~ProfileSnapshot() = default;

}  // namespace platform
