// The private-profile functions on Windows: the kernel32 functions for the files they read as
// their writer meant them, our own engine for UTF-8 files.
//
// The system functions read a file that begins with the UTF-16 LE mark as UTF-16 and any
// other file in the ANSI code page. So each call first looks at the file's bytes (see
// profile_text.h):
//   - ASCII and ANSI files go to the "A" functions, exactly as they always did;
//   - UTF-16 LE files go to the "W" functions, which hand over every character the file
//     holds, not only those of the ANSI code page, and write the file back in UTF-16;
//   - UTF-8 files, with or without their mark, which the system functions would read as
//     ANSI text (Notepad saves UTF-8 without a mark by default), are read by the engine that
//     reads every file on Linux, and written by it: the new content over the old in one
//     write under an exclusive handle, flushed, the old bytes put back when a step fails,
//     as the system functions write in place themselves. A read-only file is refused.
// A missing file is the "A" functions' (a write creates it in ANSI, as ever).
//
// A run asks many questions of one file, so its encoding and, for a UTF-8 file, its parse
// are kept while the file's size and last-write time stay the same; a file changed within
// the last two seconds (two changes can share one time) is read again on each call and only
// its parse is kept while the bytes are equal. Our own writes drop what is kept.
#include "platform/private_profile.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/encoding.h"
#include "platform/profile_engine.h"
#include "platform/profile_text.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// The two families of system functions, one per character width.
template <class Char>
struct System;

template <>
struct System<char> {
  static DWORD string(const char* s, const char* k, const char* d, char* b, DWORD n, const char* p) {
    return GetPrivateProfileStringA(s, k, d, b, n, p);
  }
  static DWORD section(const char* s, char* b, DWORD n, const char* p) {
    return GetPrivateProfileSectionA(s, b, n, p);
  }
  static UINT integer(const char* s, const char* k, INT d, const char* p) {
    return GetPrivateProfileIntA(s, k, d, p);
  }
  static DWORD names(char* b, DWORD n, const char* p) { return GetPrivateProfileSectionNamesA(b, n, p); }
  static BOOL write(const char* s, const char* k, const char* v, const char* p) {
    return WritePrivateProfileStringA(s, k, v, p);
  }
  static bool same_name(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
  }
  // The program's UTF-8 texts in the ANSI code page, and back.
  static std::string in(const std::string& utf8) { return to_system(utf8_wide(utf8)); }
  static std::string out(const std::string& text) { return wide_utf8(from_system(text)); }
  static std::size_t prefix(const std::string& text, std::size_t limit) {
    return whole_characters_prefix(text, limit);
  }
  // What the functions return is taken as it is.
  static void complete(std::string&) {}
};

template <>
struct System<wchar_t> {
  static DWORD string(const wchar_t* s, const wchar_t* k, const wchar_t* d, wchar_t* b, DWORD n,
                      const wchar_t* p) {
    return GetPrivateProfileStringW(s, k, d, b, n, p);
  }
  static DWORD section(const wchar_t* s, wchar_t* b, DWORD n, const wchar_t* p) {
    return GetPrivateProfileSectionW(s, b, n, p);
  }
  static UINT integer(const wchar_t* s, const wchar_t* k, INT d, const wchar_t* p) {
    return GetPrivateProfileIntW(s, k, d, p);
  }
  static DWORD names(wchar_t* b, DWORD n, const wchar_t* p) {
    return GetPrivateProfileSectionNamesW(b, n, p);
  }
  static BOOL write(const wchar_t* s, const wchar_t* k, const wchar_t* v, const wchar_t* p) {
    return WritePrivateProfileStringW(s, k, v, p);
  }
  static bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
  }
  static std::wstring in(const std::string& utf8) { return utf8_wide(utf8); }
  static std::string out(const std::wstring& text) { return wide_utf8(text); }
  // Whole characters: a cut never keeps the first half of a surrogate pair.
  static std::size_t prefix(const std::wstring& text, std::size_t limit) {
    if (text.size() < limit) limit = text.size();
    return (limit > 0 && text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF) ? limit - 1 : limit;
  }
  static void complete(std::wstring& text) { text.resize(prefix(text, text.size())); }
};

template <class Char>
using Text = std::basic_string<Char>;

// One question of the system functions of one width; the path in that width too.
template <class Char>
struct Ask {
  using Api = System<Char>;
  Text<Char> path;

  Text<Char> string(const std::string& section, const std::string& key, const std::string& fallback,
                    std::size_t buffer_size) const {
    if (buffer_size == 0) return Text<Char>();
    std::vector<Char> buffer(buffer_size, Char(' '));
    const DWORD count = Api::string(Api::in(section).c_str(), Api::in(key).c_str(),
                                    Api::in(fallback).c_str(), buffer.data(),
                                    static_cast<DWORD>(buffer_size), path.c_str());
    Text<Char> result(buffer.data(), count < buffer_size ? count : buffer_size - 1);
    Api::complete(result);
    return result;
  }

  static Text<Char> trimmed(const Text<Char>& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == Char(' ') || text[b] == Char('\t'))) ++b;
    while (e > b && (text[e - 1] == Char(' ') || text[e - 1] == Char('\t'))) --e;
    return text.substr(b, e - b);
  }

  // The value of key as GetPrivateProfileSection lists it, which leaves quotes alone: the
  // first "name=value" line of the section whose name is the key. Nothing when there is none.
  std::optional<Text<Char>> listed_value(const std::string& section, const std::string& key) const {
    // The listing wants the name without the blanks that GetPrivateProfileString ignores.
    const Text<Char> name_of_section = trimmed(Api::in(section));
    std::vector<Char> buffer(32768);
    DWORD count = 0;
    for (;;) {
      count = Api::section(name_of_section.c_str(), buffer.data(),
                           static_cast<DWORD>(buffer.size()), path.c_str());
      if (count + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
      buffer.resize(buffer.size() * 2);  // the list did not fit
    }
    const Text<Char> wanted = trimmed(Api::in(key));
    for (std::size_t pos = 0; pos < count;) {
      const Text<Char> line(buffer.data() + pos);
      pos += line.size() + 1;
      const std::size_t equals = line.find(Char('='));
      if (equals == Text<Char>::npos) continue;
      if (Api::same_name(trimmed(line.substr(0, equals)), wanted)) {
        return trimmed(line.substr(equals + 1));
      }
    }
    return std::nullopt;
  }

  // GetPrivateProfileString drops one pair of quotes around the whole value. When the
  // section's listing shows that it dropped them and the same quote occurs in what is left,
  // they belong to the first and the last word and are put back; otherwise its answer
  // stands exactly as it is.
  Text<Char> command(const std::string& section, const std::string& key,
                     std::size_t buffer_size) const {
    const Text<Char> seen = string(section, key, "", buffer_size);
    const Text<Char> whole = string(section, key, "", 65536);
    const auto listed = listed_value(section, key);
    if (!listed || listed->size() != whole.size() + 2 ||
        (listed->front() != Char('"') && listed->front() != Char('\'')) ||
        listed->back() != listed->front() || listed->compare(1, whole.size(), whole) != 0 ||
        whole.find(listed->front()) == Text<Char>::npos) {
      return seen;
    }
    Text<Char> result = *listed;
    if (buffer_size == 0) return Text<Char>();
    if (result.size() > buffer_size - 1) result.resize(Api::prefix(result, buffer_size - 1));
    return result;
  }

  std::uint32_t integer(const std::string& section, const std::string& key,
                        std::int32_t fallback) const {
    return Api::integer(Api::in(section).c_str(), Api::in(key).c_str(), fallback, path.c_str());
  }

  Text<Char> names(std::size_t buffer_size) const {
    if (buffer_size == 0) return Text<Char>();
    std::vector<Char> buffer(buffer_size, Char(' '));
    const DWORD count = Api::names(buffer.data(), static_cast<DWORD>(buffer_size), path.c_str());
    Text<Char> list(buffer.data(), count < buffer_size ? count : buffer_size);
    if (!list.empty() && list.back() != Char('\0')) Api::complete(list);  // a cut list
    return list;
  }

  // True when the file has a section of that name, as a question about it would find it.
  bool has_section(const std::string& section) const {
    const Text<Char> wanted = trimmed(Api::in(section));
    std::vector<Char> buffer(32768);
    DWORD count = 0;
    for (;;) {
      count = Api::names(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
      if (count + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
      buffer.resize(buffer.size() * 2);  // the list did not fit
    }
    for (std::size_t pos = 0; pos < count;) {
      const Text<Char> name(buffer.data() + pos);
      pos += name.size() + 1;
      if (Api::same_name(name, wanted)) return true;
    }
    return false;
  }

  bool write(const std::string& section, const std::string& key, const std::string& value) const {
    return Api::write(Api::in(section).c_str(), Api::in(key).c_str(), Api::in(value).c_str(),
                      path.c_str()) != 0;
  }
};

// Who answers for a file.
enum class Route { Ansi, Unicode, Engine };

// Closes a handle when it leaves scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// All bytes of an open file from its start; nothing when a read fails.
std::optional<std::string> read_all(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > (1ll << 30)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::nullopt;
  std::size_t have = 0;
  while (have < bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &n, nullptr))
      return std::nullopt;
    if (n == 0) break;
    have += n;
  }
  bytes.resize(have);
  return bytes;
}

// What tells one state of a file from another without reading it.
struct FileState {
  ULONGLONG size = 0;
  ULONGLONG written = 0;  // last-write time, 100 ns since 1601
  bool operator==(const FileState& o) const { return size == o.size && written == o.written; }
};

std::optional<FileState> state_of(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  FileState s;
  s.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  s.written = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
              data.ftLastWriteTime.dwLowDateTime;
  return s;
}

// How long after its last change a file's time is trusted to tell any further change.
constexpr ULONGLONG kSettling = 2ull * 10000000ull;

ULONGLONG now() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

Route route_of(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8Bom:
      return Route::Engine;
    case FileEncoding::Utf16Le:
      return Route::Unicode;
    case FileEncoding::Ascii:
    case FileEncoding::Legacy:
      break;
  }
  return Route::Ansi;
}

// The kept facts about one file, since a run reads one settings file.
struct KeptFile {
  std::wstring path;
  FileState state;
  bool trusted = false;
  Route route = Route::Ansi;
  std::string bytes;  // of a file not yet trusted, to see whether a new read is the same
  std::shared_ptr<const profile_engine::Document> document;  // of a UTF-8 file
};

std::mutex kept_lock;
KeptFile kept;  // guarded by kept_lock

void forget_kept_file() {
  const std::lock_guard<std::mutex> guard(kept_lock);
  kept = KeptFile{};
}

struct Answerer {
  Route route;
  std::wstring wide_path;
  std::shared_ptr<const profile_engine::Document> document;
};

// Who answers for the file at `path` now, and with what.
Answerer answerer_of(const std::string& path) {
  Answerer a{Route::Ansi, from_system(path), nullptr};
  const auto state = state_of(a.wide_path);
  if (!state) return a;  // missing: the system functions answer with the defaults
  const std::lock_guard<std::mutex> guard(kept_lock);
  const bool same_file = kept.path == a.wide_path && kept.state == *state;
  if (same_file && kept.trusted) {
    a.route = kept.route;
    a.document = kept.document;
    return a;
  }
  Handle file(CreateFileW(a.wide_path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return a;
  auto bytes = read_all(file.get());
  if (!bytes) return a;
  const FileEncoding encoding = encoding_of(*bytes);
  a.route = route_of(encoding);
  if (a.route == Route::Engine) {
    if (same_file && kept.document && kept.bytes == *bytes) {
      a.document = kept.document;
    } else {
      a.document = std::make_shared<const profile_engine::Document>(profile_text(*bytes, encoding));
    }
  }
  const auto after = state_of(a.wide_path);
  if (after && *after == *state) {
    const bool trusted = now() >= state->written + kSettling;
    kept = KeptFile{a.wide_path, *state, trusted, a.route,
                    trusted ? std::string() : std::move(*bytes), a.document};
  } else {
    kept = KeptFile{};
  }
  return a;
}

// How long a write waits for another program that holds the file open.
constexpr DWORD kLockWaitMs = 5000;

// Writes `bytes` over the file's old content from its start and cuts off the rest.
bool overwrite(HANDLE file, const std::string& bytes) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) ||
        n == 0)
      return false;
    done += n;
  }
  return SetEndOfFile(file) != 0;
}

enum class EngineWrite { Done, Refused, NotUtf8, NoSection };

// The write of a UTF-8 file (see the top). The file is held open for writing with no other
// writer allowed while it is read, changed and written, so that two runs do not lose either
// write; another holder is waited for a few seconds at most.
EngineWrite engine_write(const std::wstring& path, const std::string& section,
                         const std::string& key, const std::string& value, bool add_section) {
  // The read-only attribute stops every writer on Windows; asked for, it stops this one
  // where the access check would not (Wine run by root).
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return EngineWrite::Refused;
  const ULONGLONG deadline = GetTickCount64() + kLockWaitMs;
  HANDLE h;
  for (;;) {
    h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount64() >= deadline)
      return EngineWrite::Refused;
    Sleep(10);
  }
  const Handle file(h);
  const auto old_bytes = read_all(file.get());
  if (!old_bytes) return EngineWrite::Refused;
  if (route_of(encoding_of(*old_bytes)) != Route::Engine) return EngineWrite::NotUtf8;
  // A section that is gone is not brought back.
  if (!add_section && !profile_engine::Document(profile_text(*old_bytes)).has_section(section))
    return EngineWrite::NoSection;
  const auto changed = changed_profile(*old_bytes, section, key, value, "\r\n");
  if (!changed) return EngineWrite::Refused;
  if (*changed == *old_bytes) return EngineWrite::Done;
  if (overwrite(file.get(), *changed) && FlushFileBuffers(file.get())) return EngineWrite::Done;
  // The file must not stay half new, nor new while the caller hears that the write failed.
  if (overwrite(file.get(), *old_bytes)) (void)FlushFileBuffers(file.get());
  return EngineWrite::Refused;
}

}  // namespace

std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size) {
  const Answerer a = answerer_of(path);
  switch (a.route) {
    case Route::Engine:
      return profile_engine::get_string(*a.document, section, key, fallback, buffer_size, utf8_prefix);
    case Route::Unicode:
      return wide_utf8(Ask<wchar_t>{a.wide_path}.string(section, key, fallback, buffer_size));
    case Route::Ansi:
      break;
  }
  return System<char>::out(Ask<char>{path}.string(section, key, fallback, buffer_size));
}

std::string profile_command_string(const std::string& path, const std::string& section,
                                   const std::string& key, std::size_t buffer_size) {
  const Answerer a = answerer_of(path);
  switch (a.route) {
    case Route::Engine:
      return profile_engine::get_command_string(*a.document, section, key, buffer_size, utf8_prefix);
    case Route::Unicode:
      return wide_utf8(Ask<wchar_t>{a.wide_path}.command(section, key, buffer_size));
    case Route::Ansi:
      break;
  }
  return System<char>::out(Ask<char>{path}.command(section, key, buffer_size));
}

std::uint32_t profile_int(const std::string& path, const std::string& section,
                          const std::string& key, std::int32_t fallback) {
  const Answerer a = answerer_of(path);
  switch (a.route) {
    case Route::Engine:
      return profile_engine::get_int(*a.document, section, key, fallback);
    case Route::Unicode:
      return Ask<wchar_t>{a.wide_path}.integer(section, key, fallback);
    case Route::Ansi:
      break;
  }
  return Ask<char>{path}.integer(section, key, fallback);
}

std::string profile_section_names(const std::string& path, std::size_t buffer_size) {
  const Answerer a = answerer_of(path);
  switch (a.route) {
    case Route::Engine:
      return profile_engine::get_section_names(*a.document, buffer_size, utf8_prefix);
    case Route::Unicode:
      return wide_utf8(Ask<wchar_t>{a.wide_path}.names(buffer_size));
    case Route::Ansi:
      break;
  }
  return System<char>::out(Ask<char>{path}.names(buffer_size));
}

namespace {

Update write_string(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value, bool add_section) {
  struct ForgetAfterwards {
    ~ForgetAfterwards() { forget_kept_file(); }
  } forget;
  Route route = answerer_of(path).route;
  forget_kept_file();
  const std::wstring wide_path = from_system(path);
  if (route == Route::Engine) {
    switch (engine_write(wide_path, section, key, value, add_section)) {
      case EngineWrite::Done: return Update::written;
      case EngineWrite::Refused: return Update::refused;
      case EngineWrite::NoSection: return Update::no_section;
      case EngineWrite::NotUtf8: break;
    }
    route = answerer_of(path).route;  // another program rewrote it in the meantime
    if (route == Route::Engine) return Update::refused;
  }
  // The system's write would add the section; a section that is gone is left gone. Another
  // program could still remove it between the two calls, as between any read and write.
  auto write = [&](const auto& ask) {
    if (!add_section && !ask.has_section(section)) return Update::no_section;
    return ask.write(section, key, value) ? Update::written : Update::refused;
  };
  if (route == Route::Unicode) return write(Ask<wchar_t>{wide_path});
  return write(Ask<char>{path});
}

std::string file_times(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  auto ticks = [](const FILETIME& t) {
    return std::to_string((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return ticks(data.ftCreationTime) + ' ' + ticks(data.ftLastWriteTime) + ' ' +
         std::to_string(data.nFileSizeHigh) + ' ' + std::to_string(data.nFileSizeLow);
}

}  // namespace

bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
  return write_string(path, section, key, value, /*add_section=*/true) == Update::written;
}

Update profile_update_string(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& value) {
  return write_string(path, section, key, value, /*add_section=*/false);
}

std::shared_ptr<const void> profile_text_token(const std::string& path) {
  return std::make_shared<const std::string>(file_times(path));
}

bool profile_text_unchanged(const std::string& path, const std::shared_ptr<const void>& token) {
  return token && *std::static_pointer_cast<const std::string>(token) == file_times(path);
}

// The kernel32 functions read the file themselves at every call.
ProfileSnapshot::ProfileSnapshot() = default;
ProfileSnapshot::~ProfileSnapshot() = default;

}  // namespace platform
