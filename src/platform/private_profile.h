// The private-profile functions: reading and writing the settings file.
//
// The path is in the system code page; names, values and answers are UTF-8, whatever the
// file's own encoding, which is found from its bytes (see profile_text.h); the settings
// wrappers convert to and from the program's wide texts. On Linux our own reader and writer
// answer, with the observable behaviour of the Windows functions. On Windows the kernel32
// functions answer for the files they read as their writer meant them: the "A" functions
// for ASCII and ANSI files, the "W" functions for UTF-16 ones; a UTF-8 file, which they
// would read in the ANSI code page, is read and written by our own engine there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// GetPrivateProfileStringA: the value of key in section, or `fallback` when either is
// missing, cut to at most buffer_size - 1 characters (never inside a character).
std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size);

// The value of key in section as a command line, "" when missing: like profile_string,
// except that a pair of quotes around the whole value stays part of it when the same quote
// also occurs inside ("C:\a b\x.exe" "D:\c"): then those quotes are the command's own.
// Cut like profile_string.
std::string profile_command_string(const std::string& path, const std::string& section,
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

enum class Update { written, refused, no_section };

// Like profile_write_string, but only into a section the file already has: when reading
// the file finds no section of that name (it was removed or renamed meanwhile), nothing is
// written and the answer is no_section. refused when the system refuses the write.
Update profile_update_string(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& value);

// A token for the text a read of the file at path sees now, and whether a read now still
// sees that text: to tell whether someone wrote the file between two looks. On Linux the
// reader's kept parse stands for the text (a rewrite with the same text may still count as a
// change); on Windows the file's size and times (100 ns steps).
std::shared_ptr<const void> profile_text_token(const std::string& path);
bool profile_text_unchanged(const std::string& path, const std::shared_ptr<const void>& token);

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
