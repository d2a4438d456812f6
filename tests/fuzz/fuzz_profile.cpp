// The profile engine on arbitrary file bytes, names, values and buffer sizes.
//
// Input: three control bytes (string buffer size, section-list buffer choice, flags), then
// section, key, value and the file's bytes, separated by the byte 0x1f. Checked:
//  - string and section-list reads stay within their buffer and cut only between whole
//    characters (of UTF-8, the text the engine reads), taking as much as fits;
//  - an integer read gives the default without a value and reads plain decimals as such;
//  - after writing a clean section, key and value, reading it back gives the value; the
//    write changes only the line it sets, or adds one line, or one section at the end; the
//    same write once more leaves the file as it is;
//  - a file in any encoding (flag 8 puts the UTF-16 LE byte-order mark before the bytes,
//    flag 16 the UTF-8 one) keeps its encoding when written, or the write is refused; it
//    reads back the value written into it; a UTF-8 file is changed exactly as the engine
//    changes it.
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "platform/profile_engine.h"
#include "platform/profile_text.h"
#include "platform/utf8.h"

namespace {

using fuzz::show;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string trim(std::string s) {
  while (!s.empty() && is_blank(s.back())) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && is_blank(s[b])) ++b;
  return s.substr(b);
}

std::string without(const std::string& s, const char* bad) {
  std::string out;
  for (char c : s) {
    if (!std::memchr(bad, c, std::strlen(bad) + 1)) out += c;  // the NUL counts as bad too
  }
  return out;
}

bool starts_with(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

// The cut `part` of `whole` keeps within the limit; by bytes it keeps all that fits, by
// characters it ends between characters and keeps exactly `limit` of them when it cuts.
void check_cut(const std::string& part, const std::string& whole, std::size_t limit,
               bool whole_chars, const char* what) {
  FUZZ_CHECK(starts_with(whole, part), "%s: %s is no prefix of %s", what, show(part).c_str(),
             show(whole).c_str());
  if (!whole_chars) {
    FUZZ_CHECK(part.size() == std::min(whole.size(), limit), "%s: byte cut of %s to %zu gave %s",
               what, show(whole).c_str(), limit, show(part).c_str());
    return;
  }
  const std::wstring wide_part = platform::utf8_wide(part);
  const std::wstring wide_whole = platform::utf8_wide(whole);
  FUZZ_CHECK(wide_whole.compare(0, wide_part.size(), wide_part) == 0,
             "%s: the cut %s splits a character of %s", what, show(part).c_str(),
             show(whole).c_str());
  FUZZ_CHECK(wide_part.size() == std::min(wide_whole.size(), limit),
             "%s: %s was cut to %zu characters for a limit of %zu", what, show(whole).c_str(),
             wide_part.size(), limit);
}

void check_reads(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& fallback, std::size_t size, std::size_t names_size) {
  // Strings.
  const std::string whole = profile_engine::get_string(file, section, key, fallback, SIZE_MAX);
  for (int whole_chars = 0; whole_chars < 2; ++whole_chars) {
    const auto prefix = whole_chars ? platform::utf8_prefix : profile_engine::byte_prefix;
    const std::string got = profile_engine::get_string(file, section, key, fallback, size, prefix);
    if (size == 0) {
      FUZZ_CHECK(got.empty(), "string read with no buffer gave %s", show(got).c_str());
      continue;
    }
    check_cut(got, whole, size - 1, whole_chars, "string");
  }
  const auto value = profile_engine::find_value(file, section, key);
  if (!value) {
    std::string expected = fallback;
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    FUZZ_CHECK(whole == expected, "missing key gave %s instead of the default %s",
               show(whole).c_str(), show(expected).c_str());
  } else {
    FUZZ_CHECK(whole == *value, "found %s, read %s", show(*value).c_str(), show(whole).c_str());
  }

  // Integers: the default without a value; a plain decimal number as written.
  const std::int32_t fallback_int = static_cast<std::int32_t>(size) - 100;
  const std::uint32_t number = profile_engine::get_int(file, section, key, fallback_int);
  if (!value || value->empty()) {
    FUZZ_CHECK(number == static_cast<std::uint32_t>(fallback_int), "no value gave %u", number);
  } else {
    std::size_t i = 0;
    while (i < value->size() && static_cast<unsigned char>((*value)[i]) <= ' ') ++i;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) negative = (*value)[i++] == '-';
    std::size_t digits = 0;
    std::int64_t plain = 0;
    while (i + digits < value->size() && digits < 10 && (*value)[i + digits] >= '0' &&
           (*value)[i + digits] <= '9') {
      plain = plain * 10 + ((*value)[i + digits] - '0');
      ++digits;
    }
    const bool decimal = digits >= 1 && digits <= 9 && (*value)[i] != '0' &&
                         (i + digits == value->size() || (*value)[i + digits] == ' ');
    if (decimal) {
      const auto expected = static_cast<std::uint32_t>(negative ? -plain : plain);
      FUZZ_CHECK(number == expected, "%s read as %u, not %u", show(*value).c_str(), number,
                 expected);
    }
  }

  // Section names.
  std::string list;
  for (const std::string& name : profile_engine::section_names(file)) list += name + '\0';
  for (int whole_chars = 0; whole_chars < 2; ++whole_chars) {
    const auto prefix = whole_chars ? platform::utf8_prefix : profile_engine::byte_prefix;
    const std::string got = profile_engine::get_section_names(file, names_size, prefix);
    const std::size_t length = whole_chars ? platform::utf8_wide(list).size() : list.size();
    if (length + 1 < names_size) {
      FUZZ_CHECK(got == list, "a list that fits %zu came back as %s, not %s", names_size,
                 show(got).c_str(), show(list).c_str());
    } else {
      // An exactly fitting list is cut as well: the buffer needs a byte to spare.
      const std::size_t limit = names_size >= 2 ? names_size - 2 : 0;
      check_cut(got, list, limit, whole_chars, "section list");
    }
  }
}

struct Line {
  std::string text, ending;
  bool operator==(const Line&) const = default;
};

std::vector<Line> lines_of(const std::string& file) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t e = file.find_first_of("\r\n", pos);
    if (e == std::string::npos) {
      lines.push_back({file.substr(pos), ""});
      break;
    }
    const std::size_t len = (file[e] == '\r' && e + 1 < file.size() && file[e + 1] == '\n') ? 2 : 1;
    lines.push_back({file.substr(pos, e - pos), file.substr(e, len)});
    pos = e + len;
  }
  return lines;
}

// `after` is `before` with the lines `added` inserted at `at`; the last old line may have
// gained a line ending.
bool inserted(const std::vector<Line>& before, const std::vector<Line>& after, std::size_t at,
              std::size_t added) {
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Line& now = after[i < at ? i : i + added];
    if (now == before[i]) continue;
    const bool last_gained_ending = i + 1 == before.size() && before[i].ending.empty() &&
                                    now.text == before[i].text && !now.ending.empty();
    if (!last_gained_ending) return false;
  }
  return true;
}

void check_write(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value, const std::string& eol) {
  const std::string out = profile_engine::set_string(file, section, key, value, eol);
  const std::string back = profile_engine::get_string(out, section, key, "<missing>", SIZE_MAX);
  FUZZ_CHECK(back == value, "wrote [%s] %s=%s into %s, got %s back from %s",
             show(section).c_str(), show(key).c_str(), show(value).c_str(), show(file).c_str(),
             show(back).c_str(), show(out).c_str());
  FUZZ_CHECK(profile_engine::set_string(out, section, key, value, eol) == out,
             "writing [%s] %s=%s twice changed %s again", show(section).c_str(),
             show(key).c_str(), show(value).c_str(), show(out).c_str());

  const auto before = lines_of(file);
  const auto after = lines_of(out);
  const std::string entry = key + "=" + value;
  bool shape = false;
  if (after.size() == before.size()) {
    std::size_t changed = 0, where = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (!(before[i] == after[i])) ++changed, where = i;
    }
    if (changed == 0) {
      shape = out == file;
    } else if (changed == 1 && before[where].ending == after[where].ending) {
      // The changed line holds the value right after its '=', followed by blanks only.
      const std::string text = after[where].text;
      std::size_t end = text.size();
      while (end > 0 && is_blank(text[end - 1])) --end;
      std::size_t start = end >= value.size() ? end - value.size() : 0;
      std::size_t eq = start;
      while (eq > 0 && is_blank(text[eq - 1])) --eq;
      shape = end >= value.size() && text.compare(start, value.size(), value) == 0 && eq > 0 &&
              text[eq - 1] == '=';
    }
  } else if (after.size() == before.size() + 1) {
    for (std::size_t at = 0; at < after.size() && !shape; ++at) {
      shape = after[at].text == entry && (!after[at].ending.empty() || at + 1 == after.size()) &&
              inserted(before, after, at, 1);
    }
  } else if (after.size() == before.size() + 2) {
    const std::size_t at = before.size();
    shape = after[at].text == "[" + section + "]" && after[at + 1].text == entry &&
            inserted(before, after, at, 2);
  }
  FUZZ_CHECK(shape, "writing [%s] %s=%s changed more than its line: %s became %s",
             show(section).c_str(), show(key).c_str(), show(value).c_str(), show(file).c_str(),
             show(out).c_str());
}

bool is_utf8(const std::string& text) { return platform::is_valid_utf8(text); }

void check_text_write(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value, const std::string& eol) {
  using platform::FileEncoding;
  const FileEncoding encoding = platform::encoding_of(file);
  const auto out = platform::changed_profile(file, section, key, value, eol);
  if (encoding == FileEncoding::Ascii || encoding == FileEncoding::Utf8) {
    FUZZ_CHECK(platform::profile_text(file) == file, "a UTF-8 file reads as other text");
    const std::string engine = profile_engine::set_string(file, section, key, value, eol);
    if (is_utf8(engine)) {
      FUZZ_CHECK(out && *out == engine, "a UTF-8 file %s is changed otherwise than by the engine",
                 show(file).c_str());
    } else {
      FUZZ_CHECK(!out, "a UTF-8 file %s was made into other bytes", show(file).c_str());
    }
  }
  if (encoding == FileEncoding::Utf16Le && file.size() % 2 != 0) {
    FUZZ_CHECK(!out, "a UTF-16 file of odd length %s was changed", show(file).c_str());
    return;
  }
  if (!out) return;
  const FileEncoding now = platform::encoding_of(*out);
  FUZZ_CHECK(now == encoding || encoding == FileEncoding::Ascii || now == FileEncoding::Ascii,
             "writing into %s changed its encoding: %s", show(file).c_str(), show(*out).c_str());
  FUZZ_CHECK(platform::profile_text(*out) ==
                 profile_engine::set_string(platform::profile_text(file), section, key, value, eol),
             "the file %s written reads otherwise than the engine's text: %s", show(file).c_str(),
             show(*out).c_str());
  if (is_utf8(section) && is_utf8(key) && is_utf8(value)) {
    const std::string back = profile_engine::get_string(platform::profile_text(*out), section, key,
                                                        "<missing>", SIZE_MAX);
    FUZZ_CHECK(back == value, "wrote [%s] %s=%s into %s, got %s back from %s",
               show(section).c_str(), show(key).c_str(), show(value).c_str(), show(file).c_str(),
               show(back).c_str(), show(*out).c_str());
  }
  const auto again = platform::changed_profile(*out, section, key, value, eol);
  FUZZ_CHECK(again && *again == *out, "writing [%s] %s=%s twice changed the file %s again",
             show(section).c_str(), show(key).c_str(), show(value).c_str(), show(*out).c_str());
}

std::vector<std::string> fields(const std::string& bytes, std::size_t count) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (out.size() + 1 < count) {
    const std::size_t sep = bytes.find('\x1f', pos);
    if (sep == std::string::npos) break;
    out.push_back(bytes.substr(pos, sep - pos));
    pos = sep + 1;
  }
  out.push_back(pos <= bytes.size() ? bytes.substr(pos) : std::string());
  while (out.size() < count) out.insert(out.begin(), std::string());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t string_size = data[0];
  const std::uint8_t names_choice = data[1];
  const std::uint8_t flags = data[2];
  const auto parts = fields(std::string(reinterpret_cast<const char*>(data + 3), size - 3), 4);
  const std::string& section = parts[0];
  const std::string& key = parts[1];
  const std::string& value = parts[2];
  const std::string& file = parts[3];

  // The section-list buffer: near the list's own size, where the cut happens, or anywhere.
  std::size_t list_size = 0;
  for (const std::string& name : profile_engine::section_names(file)) list_size += name.size() + 1;
  const std::size_t names_size =
      (names_choice & 1) ? (list_size + (names_choice >> 1) % 8 >= 4 ? list_size + (names_choice >> 1) % 8 - 4 : 0)
                         : static_cast<std::size_t>(names_choice) * 8;
  check_reads(file, section, key, value, string_size, names_size);

  // A clean section, key and value: nothing the file's syntax would read differently.
  std::string clean_section = trim(without(section, "\r\n[]"));
  if (clean_section.empty()) clean_section = "S";
  std::string clean_key = trim(without(key, "\r\n="));
  if (clean_key.empty() || clean_key[0] == '[' || clean_key[0] == ';') clean_key = "K" + clean_key;
  std::string clean_value = trim(without(value, "\r\n"));
  if (clean_value.size() >= 2 && (clean_value[0] == '"' || clean_value[0] == '\'') &&
      clean_value.back() == clean_value[0]) {
    clean_value += 'x';
  }
  static const char* const endings[] = {"\n", "\r\n", "\r"};
  check_write(file, clean_section, clean_key, clean_value, endings[flags % 3]);
  const std::string marked = (flags & 8) ? "\xff\xfe" + file : (flags & 16) ? "\xef\xbb\xbf" + file : file;
  check_text_write(marked, clean_section, clean_key, clean_value, endings[flags % 3]);
  return 0;
}
