// Our own reader and writer of Windows initialization files, working on the file's bytes.
//
// On Linux there are no private-profile functions, so this engine answers the same four
// questions from the bytes of the settings file, the way the Windows functions answer them:
// names are matched without regard to ASCII case, blanks around names and values do not
// count, one pair of quotes around a value is dropped (a value can also be had as written), ';' lines are comments, the first of
// duplicate sections and keys wins, and keys above the first section header belong to no
// section anybody can ask for. It is plain portable code without any file access, so the
// Windows test binary runs it side by side with the real functions.
//
// A write changes only the bytes of the value it sets (or adds one line, or one section at
// the end): the user's comments, blank lines, spacing, order and line endings stay as they
// were. Nothing here throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace profile_engine {

// Number of leading bytes of `bytes` that form whole characters and at most `limit` bytes.
// The platform passes its code-page aware version; byte_prefix serves single-byte text.
using CharacterPrefix = std::size_t (*)(const std::string& bytes, std::size_t limit);
std::size_t byte_prefix(const std::string& bytes, std::size_t limit);

// The value of key in section, blanks and one pair of matching quotes removed; nothing when
// the section or the key is missing or the key line has no '='.
std::optional<std::string> find_value(const std::string& file, const std::string& section,
                                      const std::string& key);

// The value as written in the file: only the blanks around it removed, quotes kept. A command
// line may begin and end with a quote that belongs to it.
std::optional<std::string> find_value_as_written(const std::string& file, const std::string& section,
                                                 const std::string& key);

// The value as written (or "" when missing), cut to at most buffer_size - 1 bytes of whole
// characters.
std::string get_string_as_written(const std::string& file, const std::string& section,
                                  const std::string& key, std::size_t buffer_size,
                                  CharacterPrefix prefix = byte_prefix);

// GetPrivateProfileStringA: the value, or `fallback` without its trailing blanks when it is
// missing, cut to at most buffer_size - 1 bytes of whole characters.
std::string get_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& fallback,
                       std::size_t buffer_size, CharacterPrefix prefix = byte_prefix);

// GetPrivateProfileIntA: `fallback` (as its bit pattern) when the value is missing or empty,
// otherwise parse_int of the value.
std::uint32_t get_int(const std::string& file, const std::string& section,
                      const std::string& key, std::int32_t fallback);

// The number at the start of a value: control characters and blanks, one optional sign, an
// optional base prefix (0x, 0o, 0b), digits of that base up to the first other character,
// counted modulo 2^32; 0 without digits.
std::uint32_t parse_int(const std::string& value);

// All named sections in file order, duplicates included.
std::vector<std::string> section_names(const std::string& file);

// GetPrivateProfileSectionNamesA: every name followed by a NUL. When that list and its
// closing NUL do not leave a spare byte in buffer_size, only its first buffer_size - 2
// bytes (whole characters) are returned, as Windows does.
std::string get_section_names(const std::string& file, std::size_t buffer_size,
                              CharacterPrefix prefix = byte_prefix);

// WritePrivateProfileStringA on the bytes: the new file content with key in section set to
// value. The first matching key line gets the new value in place of its old one; a missing
// key is added after the last entry of its section, a missing section at the end of the
// file. New lines end like the line before them, else like the file's first line, else
// with `default_eol`.
std::string set_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& value,
                       const std::string& default_eol);

}  // namespace profile_engine
