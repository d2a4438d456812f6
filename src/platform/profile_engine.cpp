#include "platform/profile_engine.h"

#include <cstring>

#include "platform/unicode_case.h"
#include "platform/utf8.h"

namespace profile_engine {

namespace {

// Blanks around names and values do not count: space and tab, and also the vertical tab,
// form feed and the old end-of-file mark Ctrl-Z, which the Windows functions skip as well.
// Other control characters and the no-break space stay part of the text.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The character at name[i] in upper case, i moved past it. A byte that starts no UTF-8
// sequence stays itself.
char32_t upper_at(std::string_view name, std::size_t& i) {
  char32_t c;
  const std::size_t n = platform::utf8_next(name, i, c);
  i += n;
  return n > 1 ? platform::simple_upper(c) : static_cast<unsigned char>(fold(static_cast<char>(c)));
}

// Two names the same character for character, each in upper case.
[[gnu::noinline]] bool same_characters(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (upper_at(a, i) != upper_at(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

// Names compare without regard to case, letter by letter (see unicode_case.h: a letter and
// its upper case take the same number of bytes); other characters must be equal. Most
// questions spell the name as the file does or differ from it in the case of ASCII letters,
// which a walk over the bytes settles; only a difference beyond ASCII needs the characters.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i], y = b[i];
    if (x == y) continue;
    if (((x | y) & 0x80) != 0) {
      // From the start of the character that differs; the bytes before are the same.
      auto inside = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
      while (i > 0 && (inside(a[i]) || inside(b[i]))) --i;
      return same_characters(a.substr(i), b.substr(i));
    }
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// name_hash from the first byte beyond ASCII on.
[[gnu::noinline]] std::uint64_t hash_characters(std::string_view name, std::size_t i,
                                                 std::uint64_t h) {
  while (i < name.size()) {
    const char32_t c = upper_at(name, i);
    h ^= c < 0x80 ? (c & 0xDFu) : c;
    h *= kFnvPrime;
  }
  return h;
}

// FNV-1a over the characters in upper case, so that names equal to same_name hash alike.
// An ASCII byte goes in with the bit that tells its case cleared (a few other pairs of
// bytes hash alike too, which only costs a comparison).
std::uint64_t name_hash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  std::size_t i = 0;
  for (; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x80) return hash_characters(name, i, h);
    h ^= byte & 0xDFu;
    h *= kFnvPrime;
  }
  return h;
}

std::string_view trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A command line that begins and ends with the same quote keeps them only when that quote
// also occurs in between, as in "C:\Program Files\x.exe" "D:\b" : then the first and the
// last quote belong to different words. A pair around the whole line is dropped as for
// every value, so "" is empty and "cmd /c exit" names cmd.
std::string_view command_unquoted(std::string_view value) {
  const std::string_view inner = unquoted(value);
  if (inner.size() != value.size() && inner.find(value.front()) != std::string_view::npos)
    return value;
  return inner;
}

// Finds the line breaks of a file in one pass: lines end with CR LF, LF or a lone CR. The
// next CR and the next LF are each looked up with memchr and kept until the walk passes
// them, so a file of lone CRs is not searched to its end for every line.
class LineBreaks {
 public:
  explicit LineBreaks(std::string_view bytes)
      : bytes_(bytes), next_lf_(find('\n', 0)), next_cr_(find('\r', 0)) {}

  // The end of the line that starts at pos.
  std::size_t end_of_line(std::size_t pos) {
    if (next_lf_ < pos) next_lf_ = find('\n', pos);
    if (next_cr_ < pos) next_cr_ = find('\r', pos);
    return next_lf_ < next_cr_ ? next_lf_ : next_cr_;
  }
  // The start of the line after one that ends at end.
  std::size_t next_line(std::size_t end) const {
    if (end >= bytes_.size()) return end;
    return (bytes_[end] == '\r' && end + 1 < bytes_.size() && bytes_[end + 1] == '\n') ? end + 2
                                                                                       : end + 1;
  }

 private:
  std::size_t find(char c, std::size_t pos) const {
    const void* hit = std::memchr(bytes_.data() + pos, c, bytes_.size() - pos);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data())
               : bytes_.size();
  }

  std::string_view bytes_;
  std::size_t next_lf_, next_cr_;
};

// A copy of a view into a document that is about to go.
std::optional<std::string> owned(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  return std::string(*value);
}

// The ending new lines take when nothing better is at hand: the file's first line ending.
std::string file_eol(std::string_view file, const std::string& fallback) {
  const std::size_t e = file.find_first_of("\r\n");
  if (e == std::string_view::npos) return fallback;
  if (file[e] == '\r' && e + 1 < file.size() && file[e + 1] == '\n') return "\r\n";
  return std::string(1, file[e]);
}

}  // namespace

std::size_t byte_prefix(const std::string& bytes, std::size_t limit) {
  return bytes.size() < limit ? bytes.size() : limit;
}

Document::Document() : Document(std::string()) {}

Document::Document(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string_view file(bytes_);
  // Room for an entry per 16 bytes: task lines are longer than that, and the room a file
  // of comments leaves unused is never touched, so it costs address space, not memory.
  entries_.reserve(file.size() / 16 + 4);
  sections_.push_back(Section{0, 0, 0, 0, 0, 0, false});
  LineBreaks breaks(file);
  std::size_t pos = 0;
  while (pos < file.size()) {
    const std::size_t end = breaks.end_of_line(pos);
    const std::size_t next = breaks.next_line(end);
    std::size_t first = pos, last = end;
    while (first < last && is_blank(file[first])) ++first;
    const std::size_t line_next = next;
    pos = next;
    if (first == last || file[first] == ';') continue;  // blank line or comment
    while (last > first && is_blank(file[last - 1])) --last;
    if (file[first] == '[') {
      // The name runs up to the last ']' of the line; a '[' line without one is no header.
      std::size_t close = last;
      while (close > first + 1 && file[close - 1] != ']') --close;
      if (close > first + 1) {
        std::size_t nb = first + 1, ne = close - 1;
        while (nb < ne && is_blank(file[nb])) ++nb;
        while (ne > nb && is_blank(file[ne - 1])) --ne;
        sections_.push_back(
            Section{nb, ne, entries_.size(), entries_.size(), end, line_next, true});
        continue;
      }
    }
    Entry entry{};
    const void* eq = std::memchr(file.data() + first, '=', last - first);
    entry.has_value = eq != nullptr;
    const std::size_t equals =
        eq ? static_cast<std::size_t>(static_cast<const char*>(eq) - file.data()) : last;
    std::size_t name_end = equals;
    while (name_end > first && is_blank(file[name_end - 1])) --name_end;
    entry.name_begin = first;
    entry.name_end = name_end;
    if (entry.has_value) {
      entry.value_begin = equals + 1;
      while (entry.value_begin < last && is_blank(file[entry.value_begin])) ++entry.value_begin;
      entry.value_end = last;
    } else {
      entry.value_begin = entry.value_end = last;
    }
    entries_.push_back(entry);
    Section& current = sections_.back();
    current.end_entry = entries_.size();
    current.tail_end = end;
    current.tail_next = line_next;
  }
  build_index();
}

void Document::build_index() {
  std::size_t slots = 8;
  while (slots < 2 * sections_.size()) slots *= 2;
  index_.assign(slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (!s.named) continue;
    const std::string_view name = text(s.name_begin, s.name_end);
    for (std::size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
      if (index_[slot] == 0) {
        index_[slot] = static_cast<std::uint32_t>(i + 1);
        break;
      }
      const Section& there = sections_[index_[slot] - 1];
      // The first of duplicate names is the one entered.
      if (same_name(text(there.name_begin, there.name_end), name)) break;
    }
  }
}

const Document::Section* Document::find_section(std::string_view name) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = name_hash(name) & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
    const Section& s = sections_[index_[slot] - 1];
    if (same_name(text(s.name_begin, s.name_end), name)) return &s;
  }
  return nullptr;
}

const Document::Entry* Document::find_entry(const Section& section,
                                            std::string_view name) const {
  for (std::size_t i = section.first_entry; i < section.end_entry; ++i) {
    const Entry& e = entries_[i];
    if (same_name(text(e.name_begin, e.name_end), name)) return &e;
  }
  return nullptr;
}

std::optional<std::string_view> Document::value_as_written(std::string_view section,
                                                           std::string_view key) const {
  const Section* s = find_section(trimmed(section));
  if (!s) return std::nullopt;
  const Entry* e = find_entry(*s, trimmed(key));
  if (!e || !e->has_value) return std::nullopt;
  return text(e->value_begin, e->value_end);
}

std::optional<std::string_view> Document::command_value(std::string_view section,
                                                        std::string_view key) const {
  const auto written = value_as_written(section, key);
  if (!written) return std::nullopt;
  return command_unquoted(*written);
}

std::optional<std::string_view> Document::value(std::string_view section,
                                                std::string_view key) const {
  const auto written = value_as_written(section, key);
  if (!written) return std::nullopt;
  return unquoted(*written);
}

bool Document::has_section(std::string_view section) const {
  return find_section(trimmed(section)) != nullptr;
}

std::vector<std::string_view> Document::section_names() const {
  std::vector<std::string_view> names;
  for (const Section& s : sections_) {
    // "[]" opens a section, but an empty name would end the NUL-separated list early.
    if (s.named && s.name_end > s.name_begin) names.push_back(text(s.name_begin, s.name_end));
  }
  return names;
}

std::string Document::with_value(std::string_view section, std::string_view key,
                                 std::string_view value, const std::string& default_eol) const {
  const std::string_view file(bytes_);
  const std::string_view section_name = trimmed(section);
  const std::string_view key_name = trimmed(key);
  std::string out;
  const Section* s = find_section(section_name);
  if (!s) {
    const std::string eol = file_eol(file, default_eol);
    out = bytes_;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out.append("[").append(section_name).append("]").append(eol);
    out.append(key_name).append("=").append(value).append(eol);
    return out;
  }
  if (const Entry* e = find_entry(*s, key_name)) {
    if (e->has_value) {
      out.append(file.substr(0, e->value_begin)).append(value).append(file.substr(e->value_end));
    } else {
      out.append(file.substr(0, e->name_end)).append("=").append(value);
      out.append(file.substr(e->name_end));
    }
    return out;
  }
  // A new key goes after the section's header or last entry, so comments and blank lines
  // that introduce the next section stay with it.
  if (s->tail_next > s->tail_end) {
    const std::string_view eol = text(s->tail_end, s->tail_next);
    out.append(file.substr(0, s->tail_next)).append(key_name).append("=").append(value);
    out.append(eol).append(file.substr(s->tail_next));
    return out;
  }
  // The last line of a file without a final line ending: the file keeps that shape.
  out = bytes_;
  out.append(file_eol(file, default_eol)).append(key_name).append("=").append(value);
  return out;
}

std::string get_string(const Document& doc, const std::string& section, const std::string& key,
                       const std::string& fallback, std::size_t buffer_size,
                       CharacterPrefix prefix) {
  if (buffer_size == 0) return std::string();
  std::string result;
  if (auto value = doc.value(section, key)) {
    result.assign(*value);
  } else {
    result = fallback;
    while (!result.empty() && result.back() == ' ') result.pop_back();
  }
  if (result.size() > buffer_size - 1) result.resize(prefix(result, buffer_size - 1));
  return result;
}

std::uint32_t get_int(const Document& doc, const std::string& section, const std::string& key,
                      std::int32_t fallback) {
  const auto value = doc.value(section, key);
  if (!value || value->empty()) return static_cast<std::uint32_t>(fallback);
  return parse_int(*value);
}

std::string get_section_names(const Document& doc, std::size_t buffer_size,
                              CharacterPrefix prefix) {
  std::string list;
  for (const std::string_view name : doc.section_names()) {
    list += name;
    list += '\0';
  }
  // Windows wants one character to spare beyond the closing NUL; an exactly fitting list is
  // cut to buffer_size - 2 characters.
  const std::size_t limit = buffer_size >= 2 ? buffer_size - 2 : 0;
  if (list.size() > limit) list.resize(prefix(list, limit));
  return list;
}

std::string get_command_string(const Document& doc, const std::string& section,
                                  const std::string& key, std::size_t buffer_size,
                                  CharacterPrefix prefix) {
  if (buffer_size == 0) return std::string();
  std::string result(doc.command_value(section, key).value_or(std::string_view()));
  if (result.size() > buffer_size - 1) result.resize(prefix(result, buffer_size - 1));
  return result;
}

std::optional<std::string> find_command_value(const std::string& file,
                                                 const std::string& section,
                                                 const std::string& key) {
  return owned(Document(file).command_value(section, key));
}

std::string get_command_string(const std::string& file, const std::string& section,
                                  const std::string& key, std::size_t buffer_size,
                                  CharacterPrefix prefix) {
  return get_command_string(Document(file), section, key, buffer_size, prefix);
}

std::optional<std::string> find_value(const std::string& file, const std::string& section,
                                      const std::string& key) {
  return owned(Document(file).value(section, key));
}

std::string get_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& fallback,
                       std::size_t buffer_size, CharacterPrefix prefix) {
  return get_string(Document(file), section, key, fallback, buffer_size, prefix);
}

std::uint32_t get_int(const std::string& file, const std::string& section,
                      const std::string& key, std::int32_t fallback) {
  return get_int(Document(file), section, key, fallback);
}

std::vector<std::string> section_names(const std::string& file) {
  const Document doc(file);
  std::vector<std::string> names;
  for (const std::string_view name : doc.section_names()) names.emplace_back(name);
  return names;
}

std::string get_section_names(const std::string& file, std::size_t buffer_size,
                              CharacterPrefix prefix) {
  return get_section_names(Document(file), buffer_size, prefix);
}

std::uint32_t parse_int(std::string_view value) {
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

std::string set_string(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& value,
                       const std::string& default_eol) {
  return Document(file).with_value(section, key, value, default_eol);
}

}  // namespace profile_engine
