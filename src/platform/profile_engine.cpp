#include "platform/profile_engine.h"

namespace profile_engine {

namespace {

// Blanks around names and values do not count: space and tab, and also the vertical tab,
// form feed and the old end-of-file mark Ctrl-Z, which the Windows functions skip as well.
// Other control characters and the no-break space stay part of the text.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without regard to ASCII case; other bytes must be equal.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::string trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// One line of the file: its text [begin, end) and its line ending [end, next).
// [first, last) is the text without the blanks around it.
struct Line {
  std::size_t begin, end, next;
  std::size_t first, last;
};

// A line inside a section that is neither blank, a comment nor a header: "name=value", or
// a bare name that holds no value.
struct Entry {
  std::string name;
  std::size_t name_end;  // file offset just after the name's last character
  bool has_value;        // the line has an '='
  std::size_t value_begin, value_end;  // the value without the blanks around it
};

struct Section {
  bool named;  // false for the lines above the first header, which no question reaches
  std::string name;
  std::vector<Entry> entries;
  std::size_t last_line;  // the header or the last entry: where a new key goes
};

struct Document {
  std::vector<Line> lines;
  std::vector<Section> sections;  // sections[0]: the lines above the first header
};

// Lines end with CR LF, LF or a lone CR.
std::vector<Line> split_lines(const std::string& file) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    Line line{};
    line.begin = pos;
    std::size_t e = pos;
    while (e < file.size() && file[e] != '\r' && file[e] != '\n') ++e;
    line.end = e;
    if (e < file.size()) {
      line.next = (file[e] == '\r' && e + 1 < file.size() && file[e + 1] == '\n') ? e + 2 : e + 1;
    } else {
      line.next = e;
    }
    line.first = line.begin;
    line.last = line.end;
    while (line.first < line.last && is_blank(file[line.first])) ++line.first;
    while (line.last > line.first && is_blank(file[line.last - 1])) --line.last;
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

Document parse(const std::string& file) {
  Document doc;
  doc.lines = split_lines(file);
  doc.sections.push_back(Section{false, std::string(), {}, 0});
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& line = doc.lines[i];
    if (line.first == line.last) continue;  // blank line
    if (file[line.first] == ';') continue;  // comment
    if (file[line.first] == '[') {
      // The name runs up to the last ']' of the line; a '[' line without one is no header.
      std::size_t close = line.last;
      while (close > line.first + 1 && file[close - 1] != ']') --close;
      if (close > line.first + 1) {
        const std::string inner = file.substr(line.first + 1, close - 1 - (line.first + 1));
        doc.sections.push_back(Section{true, trimmed(inner), {}, i});
        continue;
      }
    }
    Entry entry{};
    std::size_t equals = line.first;
    while (equals < line.last && file[equals] != '=') ++equals;
    entry.has_value = equals < line.last;
    std::size_t name_end = entry.has_value ? equals : line.last;
    while (name_end > line.first && is_blank(file[name_end - 1])) --name_end;
    entry.name = file.substr(line.first, name_end - line.first);
    entry.name_end = name_end;
    if (entry.has_value) {
      entry.value_begin = equals + 1;
      while (entry.value_begin < line.last && is_blank(file[entry.value_begin])) ++entry.value_begin;
      entry.value_end = line.last;
    } else {
      entry.value_begin = entry.value_end = line.last;
    }
    Section& current = doc.sections.back();
    current.entries.push_back(std::move(entry));
    current.last_line = i;
  }
  return doc;
}

const Section* find_section(const Document& doc, const std::string& name) {
  for (const Section& s : doc.sections) {
    if (s.named && same_name(s.name, name)) return &s;
  }
  return nullptr;
}

const Entry* find_entry(const Section& section, const std::string& name) {
  for (const Entry& e : section.entries) {
    if (same_name(e.name, name)) return &e;
  }
  return nullptr;
}

std::string unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The ending new lines take when nothing better is at hand: the file's first line ending.
std::string file_eol(const std::string& file, const Document& doc, const std::string& fallback) {
  for (const Line& line : doc.lines) {
    if (line.next > line.end) return file.substr(line.end, line.next - line.end);
  }
  return fallback;
}

}  // namespace

std::size_t byte_prefix(const std::string& bytes, std::size_t limit) {
  return bytes.size() < limit ? bytes.size() : limit;
}

std::optional<std::string> find_value_as_written(const std::string& file, const std::string& section,
                                                 const std::string& key) {
  const Document doc = parse(file);
  const Section* s = find_section(doc, trimmed(section));
  if (!s) return std::nullopt;
  const Entry* e = find_entry(*s, trimmed(key));
  if (!e || !e->has_value) return std::nullopt;
  return file.substr(e->value_begin, e->value_end - e->value_begin);
}

std::optional<std::string> find_value(const std::string& file, const std::string& section,
                                      const std::string& key) {
  const auto value = find_value_as_written(file, section, key);
  if (!value) return std::nullopt;
  return unquoted(*value);
}

std::string get_string_as_written(const std::string& file, const std::string& section,
                                  const std::string& key, std::size_t buffer_size,
                                  CharacterPrefix prefix) {
  if (buffer_size == 0) return std::string();
  std::string result = find_value_as_written(file, section, key).value_or(std::string());
  if (result.size() > buffer_size - 1) result.resize(prefix(result, buffer_size - 1));
  return result;
}

std::string get_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& fallback,
                       std::size_t buffer_size, CharacterPrefix prefix) {
  if (buffer_size == 0) return std::string();
  std::string result;
  if (auto value = find_value(file, section, key)) {
    result = std::move(*value);
  } else {
    result = fallback;
    while (!result.empty() && result.back() == ' ') result.pop_back();
  }
  if (result.size() > buffer_size - 1) result.resize(prefix(result, buffer_size - 1));
  return result;
}

std::uint32_t get_int(const std::string& file, const std::string& section,
                      const std::string& key, std::int32_t fallback) {
  const auto value = find_value(file, section, key);
  if (!value || value->empty()) return static_cast<std::uint32_t>(fallback);
  return parse_int(*value);
}

std::uint32_t parse_int(const std::string& value) {
  std::size_t i = 0;
  while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
    negative = value[i] == '-';
    ++i;
  }
  // Base detection as the Windows conversion does it: 0x hexadecimal, 0o octal, 0b binary
  // (lower-case prefixes only), decimal otherwise.
  unsigned base = 10;
  if (i + 1 < value.size() && value[i] == '0') {
    const char prefix = value[i + 1];
    base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  std::uint32_t total = 0;  // unsigned arithmetic wraps around modulo 2^32, as Windows does
  for (; i < value.size(); ++i) {
    const char c = value[i];
    const unsigned digit = (c >= '0' && c <= '9')   ? static_cast<unsigned>(c - '0')
                           : (c >= 'a' && c <= 'z') ? static_cast<unsigned>(c - 'a') + 10
                           : (c >= 'A' && c <= 'Z') ? static_cast<unsigned>(c - 'A') + 10
                                                    : base;
    if (digit >= base) break;
    total = total * base + digit;
  }
  return negative ? 0u - total : total;
}

std::vector<std::string> section_names(const std::string& file) {
  std::vector<std::string> names;
  for (const Section& s : parse(file).sections) {
    // "[]" opens a section, but an empty name would end the NUL-separated list early.
    if (s.named && !s.name.empty()) names.push_back(s.name);
  }
  return names;
}

std::string get_section_names(const std::string& file, std::size_t buffer_size,
                              CharacterPrefix prefix) {
  std::string list;
  for (const std::string& name : section_names(file)) {
    list += name;
    list += '\0';
  }
  // Windows wants one byte to spare beyond the closing NUL; an exactly fitting list is cut.
  if (list.size() + 1 >= buffer_size) {
    const std::size_t limit = buffer_size >= 2 ? buffer_size - 2 : 0;
    list.resize(prefix(list, limit));
  }
  return list;
}

std::string set_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& value,
                       const std::string& default_eol) {
  const Document doc = parse(file);
  const std::string section_name = trimmed(section);
  const std::string key_name = trimmed(key);
  const Section* s = find_section(doc, section_name);
  if (!s) {
    const std::string eol = file_eol(file, doc, default_eol);
    std::string out = file;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out += "[" + section_name + "]" + eol + key_name + "=" + value + eol;
    return out;
  }
  if (const Entry* e = find_entry(*s, key_name)) {
    if (e->has_value) {
      return file.substr(0, e->value_begin) + value + file.substr(e->value_end);
    }
    return file.substr(0, e->name_end) + "=" + value + file.substr(e->name_end);
  }
  // A new key goes after the section's header or last entry, so comments and blank lines
  // that introduce the next section stay with it.
  const Line& after = doc.lines[s->last_line];
  const std::string entry = key_name + "=" + value;
  if (after.next > after.end) {
    const std::string eol = file.substr(after.end, after.next - after.end);
    return file.substr(0, after.next) + entry + eol + file.substr(after.next);
  }
  // The last line of a file without a final line ending: the file keeps that shape.
  return file + file_eol(file, doc, default_eol) + entry;
}

}  // namespace profile_engine
