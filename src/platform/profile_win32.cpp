// The private-profile functions on Windows are the kernel32 functions themselves.
#include "platform/profile.h"

#include <windows.h>

#include <vector>

namespace platform {

std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size) {
  // A size of zero must leave here: buffer_size - 1 below would wrap round to the largest size_t.
  if (buffer_size == 0) return std::string();
  std::vector<char> buffer(buffer_size, ' ');
  // c_str() is never null, and a null section or key would make the call list names instead of
  // reading one value.
  const DWORD count = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                               buffer.data(), static_cast<DWORD>(buffer_size),
                                               path.c_str());
  // The count leaves out the closing NUL, so a buffer of 10 yields at most 9 characters; a longer
  // value comes back cut.
  return std::string(buffer.data(), count < buffer_size ? count : buffer_size - 1);
}

// A negative number comes back modulo 2^32: a fallback of -1 is returned as 4294967295.
std::uint32_t profile_int(const std::string& path, const std::string& section,
                          const std::string& key, std::int32_t fallback) {
  return GetPrivateProfileIntA(section.c_str(), key.c_str(), fallback, path.c_str());
}

std::string profile_section_names(const std::string& path, std::size_t buffer_size) {
  if (buffer_size == 0) return std::string();
  std::vector<char> buffer(buffer_size, ' ');
  const DWORD count = GetPrivateProfileSectionNamesA(
      buffer.data(), static_cast<DWORD>(buffer_size), path.c_str());
  // Built from the count because NULs separate the names: sections A and BC give "A\0BC\0", 5
  // characters.
  return std::string(buffer.data(), count < buffer_size ? count : buffer_size);
}

bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
  // An empty value is written as an empty string; only a null pointer would delete the key.
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) !=
         0;
}

}  // namespace platform
