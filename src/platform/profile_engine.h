// Our own reader and writer of Windows initialization files, working on the file's text.
//
// On Linux there are no private-profile functions, so this engine answers the same four
// questions from the text of the settings file, the way the Windows functions answer them:
// names are matched without regard to case for every letter (the text is UTF-8, see
// profile_text.h; bytes that are no UTF-8 compare as themselves), blanks around names and
// values do not count, one pair of quotes around a value is dropped (a command line keeps a
// pair whose quote also occurs inside it), ';' lines are comments, the first of duplicate
// sections and keys wins, and keys above the first section header belong to no section
// anybody can ask for. It is plain portable code without any file access, so the Windows
// test binary runs it side by side with the real functions, and the Windows build reads
// UTF-8 files with it.
//
// A file is parsed once into a Document, which answers any number of questions without
// going over the bytes again: sections are found through an index of their names, keys by
// a walk over their own section only. The functions that take the bytes themselves parse
// them for that one answer.
//
// A write changes only the bytes of the value it sets (or adds one line, or one section at
// the end): the user's comments, blank lines, spacing, order and line endings stay as they
// were. Nothing here throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile_engine {

// Number of leading bytes of `bytes` that hold at most `limit` characters: the answers are
// cut to the size of the caller's buffer in characters. platform::utf8_prefix serves the
// UTF-8 text the program reads; byte_prefix, one byte a character, any 8-bit text.
using CharacterPrefix = std::size_t (*)(const std::string& bytes, std::size_t limit);
std::size_t byte_prefix(const std::string& bytes, std::size_t limit);

// The parsed form of one file. It owns the bytes; everything else is offsets into them.
class Document {
 public:
  Document();
  explicit Document(std::string bytes);

  const std::string& bytes() const { return bytes_; }

  // The value of key in section, blanks and one pair of matching quotes removed; nothing
  // when the section or the key is missing or the key line has no '='. The view points
  // into bytes().
  std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

  // The same with the quotes kept: only the blanks around the value removed.
  std::optional<std::string_view> value_as_written(std::string_view section,
                                                   std::string_view key) const;

  // The value as a command line: like value, except that a pair of quotes around the whole
  // value stays when the same quote also occurs inside it ("C:\a b\x.exe" "D:\c"), since
  // then the first and the last quote belong to the command's own first and last word.
  std::optional<std::string_view> command_value(std::string_view section,
                                                std::string_view key) const;

  // True when a question about section would find it.
  bool has_section(std::string_view section) const;

  // All named sections in file order, duplicates included.
  std::vector<std::string_view> section_names() const;

  // Where a write of key in section goes (see set_string).
  std::string with_value(std::string_view section, std::string_view key, std::string_view value,
                         const std::string& default_eol) const;

 private:
  // A line inside a section that is neither blank, a comment nor a header: "name=value",
  // or a bare name that holds no value. Offsets into bytes_.
  struct Entry {
    std::size_t name_begin, name_end;
    std::size_t value_begin, value_end;  // the value without the blanks around it
    bool has_value;                      // the line has an '='
  };
  struct Section {
    std::size_t name_begin, name_end;  // the name inside the brackets, trimmed
    std::size_t first_entry, end_entry;  // its entries in entries_
    // The header or the last entry, where a new key goes: the end of its text and the
    // start of the next line.
    std::size_t tail_end, tail_next;
    bool named;  // false for the lines above the first header, which no question reaches
  };

  std::string_view text(std::size_t begin, std::size_t end) const {
    return std::string_view(bytes_.data() + begin, end - begin);
  }
  const Section* find_section(std::string_view name) const;
  const Entry* find_entry(const Section& section, std::string_view name) const;
  void build_index();

  std::string bytes_;
  std::vector<Section> sections_;  // sections_[0]: the lines above the first header
  std::vector<Entry> entries_;
  // Open addressing over the named sections: slot holds index + 1, 0 when empty. The first
  // of duplicate names is the one entered.
  std::vector<std::uint32_t> index_;
};

// GetPrivateProfileStringA: the value, or `fallback` without its trailing blanks when it is
// missing, cut to at most buffer_size - 1 characters.
std::string get_string(const Document& doc, const std::string& section, const std::string& key,
                       const std::string& fallback, std::size_t buffer_size,
                       CharacterPrefix prefix = byte_prefix);

// GetPrivateProfileIntA: `fallback` (as its bit pattern) when the value is missing or empty,
// otherwise parse_int of the value.
std::uint32_t get_int(const Document& doc, const std::string& section, const std::string& key,
                      std::int32_t fallback);

// GetPrivateProfileSectionNamesA: every name followed by a NUL. When that list and its
// closing NUL do not leave a spare character in buffer_size, only its first
// buffer_size - 2 characters are returned, as Windows does.
std::string get_section_names(const Document& doc, std::size_t buffer_size,
                              CharacterPrefix prefix = byte_prefix);

// The value as a command line (Document::command_value), or "" when missing, cut to at most
// buffer_size - 1 characters.
std::string get_command_string(const Document& doc, const std::string& section,
                                  const std::string& key, std::size_t buffer_size,
                                  CharacterPrefix prefix = byte_prefix);

// The same questions on bytes that are parsed for this one answer. The program keeps a
// Document and asks it; these are for the tests and the fuzz targets, which ask one question
// of many small files.
std::optional<std::string> find_value(const std::string& file, const std::string& section,
                                      const std::string& key);
std::optional<std::string> find_command_value(const std::string& file,
                                                 const std::string& section,
                                                 const std::string& key);
std::string get_command_string(const std::string& file, const std::string& section,
                                  const std::string& key, std::size_t buffer_size,
                                  CharacterPrefix prefix = byte_prefix);
std::string get_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& fallback,
                       std::size_t buffer_size, CharacterPrefix prefix = byte_prefix);
std::uint32_t get_int(const std::string& file, const std::string& section,
                      const std::string& key, std::int32_t fallback);
std::vector<std::string> section_names(const std::string& file);
std::string get_section_names(const std::string& file, std::size_t buffer_size,
                              CharacterPrefix prefix = byte_prefix);

// The number at the start of a value: control characters and blanks, one optional sign, an
// optional base prefix (0x, 0o, 0b), digits of that base up to the first other character,
// counted modulo 2^32; 0 without digits.
std::uint32_t parse_int(std::string_view value);

// WritePrivateProfileStringA on the bytes: the new file content with key in section set to
// value. The first matching key line gets the new value in place of its old one; a missing
// key is added after the last entry of its section, a missing section at the end of the
// file. New lines end like the line before them, else like the file's first line, else
// with `default_eol`.
std::string set_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& value,
                       const std::string& default_eol);

}  // namespace profile_engine
