// The private-profile functions: reading and writing the settings file.
//
// These speak 8-bit texts in the system code page, exactly as the Windows "A" functions do;
// the settings wrappers convert to and from the program's wide texts. On Windows they are
// the kernel32 functions themselves; on Linux our own reader and writer with the same
// observable behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// GetPrivateProfileStringA: the value of key in section, or `fallback` when either is
// missing, cut to at most buffer_size - 1 bytes (never inside a character on Linux).
std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size);

// The value of key in section as written in the file, "" when missing: like profile_string,
// except that a pair of quotes around the whole value stays part of it. For a command line,
// whose quotes are its own. Cut like profile_string.
std::string profile_string_as_written(const std::string& path, const std::string& section,
                                      const std::string& key, std::size_t buffer_size);

// GetPrivateProfileIntA: the number at the start of the value, `fallback` when the key is
// missing or its value empty, 0 when the value does not begin with a number. Negative
// numbers come back as their two's-complement pattern.
std::uint32_t profile_int(const std::string& path, const std::string& section,
                          const std::string& key, std::int32_t fallback);

// GetPrivateProfileSectionNamesA: the first `count` characters of the buffer: every section
// name followed by a NUL, in file order. When the names with their NULs take buffer_size - 1
// characters or more (so that the closing NUL has no room to spare), the list is cut to
// buffer_size - 2 characters.
std::string profile_section_names(const std::string& path, std::size_t buffer_size);

// WritePrivateProfileStringA: sets key in section to value, creating the file, the section
// or the key when missing. False when the system refuses the write.
bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value);

// While one lives, every read takes the settings file as the first read since it began found
// it, without looking at the file again: a program that shows many values of one file at
// once (the view of the chores) sees them all from one version of the file and pays one look
// for them. The run takes none, so that it sees every edit at once. On Windows, whose
// functions read the file themselves, it changes nothing.
class ProfileSnapshot {
 public:
  ProfileSnapshot();
  ~ProfileSnapshot();
  ProfileSnapshot(const ProfileSnapshot&) = delete;
  ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;
};

}  // namespace platform
