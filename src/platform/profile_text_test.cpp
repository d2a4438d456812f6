// Settings files in each encoding: found from their bytes, read as UTF-8, written back in
// their own encoding.
#include "platform/profile_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace std::string_literals;

#include "platform/profile_engine.h"
#include "platform/utf8.h"
#include "support/unicode.h"

namespace {

using platform::changed_profile;
using platform::profile_text;
using testing_support::utf16le_file;

// The program's wide text of a UTF-16 text (UTF-32 on Linux).
std::wstring wide(const std::u16string& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if constexpr (sizeof(wchar_t) == 4) {
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) {
        out += static_cast<wchar_t>(0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00));
        ++i;
        continue;
      }
    }
    out += static_cast<wchar_t>(text[i]);
  }
  return out;
}

// One settings file in each encoding an editor saves: the engine reads the same UTF-8
// text from each, and a write changes the one line in the file's own encoding, its mark
// kept.
TEST(ProfileText, EachEncodingIsFoundFromTheBytesAndKeptOnWrite) {
  const std::string before = "DateRemind=2020-01-02", after = "DateRemind=2026-05-14";
  auto text = [](const std::string& name, const std::string& task, const std::string& remind) {
    return "; " + name + "\r\n[" + name + "]\r\nTaskText=" + task + "\r\n" + remind +
           "\r\n[COMMON]\r\nNowText=jetzt\r\n";
  };
  const std::string uebung = "\xC3\x9C" "bung", giessen = "Blumen gie\xC3\x9F" "en, caf\xC3\xA9";
  const std::string cjk = "\xE6\xB0\xB4\xE3\x82\x84\xE3\x82\x8A \xF0\x9F\x8C\xB1";
  // UTF-16 LE of a UTF-8 text, and Windows-1252 of one that holds Latin-1 letters only.
  auto utf16 = [](const std::string& t) {
    std::u16string units;
    const std::wstring w = platform::utf8_wide(t);
    for (std::size_t i = 0; i < w.size(); ++i) {
      const auto c = static_cast<char32_t>(w[i]);
      if (c >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(c);
      }
    }
    return utf16le_file(units);
  };
  auto latin1 = [](const std::string& t) {
    std::string out;
    for (const wchar_t c : platform::utf8_wide(t)) out += static_cast<char>(c);
    return out;
  };
  const struct {
    const char* what;
    platform::FileEncoding encoding;
    std::string name, task;
    std::function<std::string(const std::string&)> encode;
  } cases[] = {
      {"ASCII", platform::FileEncoding::Ascii, "Backup", "copy files",
       [](const std::string& t) { return t; }},
      {"Windows-1252", platform::FileEncoding::Legacy, uebung, giessen, latin1},
      {"UTF-8", platform::FileEncoding::Utf8, uebung, giessen + " " + cjk,
       [](const std::string& t) { return t; }},
      {"UTF-8 with its mark", platform::FileEncoding::Utf8Bom, uebung, giessen + " " + cjk,
       [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {"UTF-16 LE", platform::FileEncoding::Utf16Le, uebung, giessen + " " + cjk, utf16},
  };
  for (const auto& c : cases) {
    const std::string original = text(c.name, c.task, before);
    const std::string file = c.encode(original);
    EXPECT_EQ(platform::encoding_of(file), c.encoding) << c.what;
    const std::string seen = profile_text(file);
    EXPECT_EQ(seen, original) << c.what;
    EXPECT_EQ(profile_engine::find_value(seen, c.name, "TaskText"), c.task) << c.what;
    EXPECT_EQ(changed_profile(file, c.name, "DateRemind", "2026-05-14", "\n"),
              c.encode(text(c.name, c.task, after)))
        << c.what;
  }
  EXPECT_EQ(changed_profile("", "S", "k", "v", "\n"), "[S]\nk=v\n");
  // Bytes that are almost UTF-8 are Windows-1252: a cut sequence, an overlong form, an
  // encoded surrogate, a point beyond U+10FFFF.
  for (const std::string bytes : {"[S]\nk=a\xC3", "[S]\nk=\xC0\xAF", "[S]\nk=\xED\xA0\x80",
                                  "[S]\nk=\xF4\x90\x80\x80"}) {
    EXPECT_EQ(platform::encoding_of(bytes), platform::FileEncoding::Legacy) << bytes;
  }
}

TEST(ProfileText, Utf16FilesAreReadInUtf8WhateverTheLocale) {
  const std::u16string text = u"; Pflanzen\r\n[COMMON]\r\nNowText=jetzt\r\n[Gie\u00dfen]\r\nTaskText=Blumen gie\u00dfen \u6C34\r\n";
  const std::string seen = profile_text(utf16le_file(text));
  EXPECT_EQ(seen, platform::wide_utf8(wide(text)));
  EXPECT_EQ(profile_engine::find_value(seen, "GIE\xC3\x9F" "EN", "TaskText"),
            "Blumen gie\xC3\x9F" "en \xE6\xB0\xB4");
  EXPECT_EQ(profile_engine::get_section_names(seen, 2000), "COMMON\0Gie\xC3\x9F" "en\0"s);
  EXPECT_EQ(profile_text(utf16le_file(u"")), "");
}

TEST(ProfileText, Utf16FilesAreWrittenBackInUtf16WithTheRestUnchanged) {
  // Characters outside any 8-bit code page: Greek, an emoji (a surrogate pair), a lone
  // surrogate an editor left behind.
  const std::u16string head = u"; \u03a9 \U0001F600 \xD800 x\r\n[Backup]\r\nTaskText=\u03a9mega \U0001F331\r\nDateRemind=";
  const std::u16string tail = u"\r\n\r\n[Other]\r\nDateType=none";
  const struct {
    std::u16string before;
    const char* section;
    const char* key;
    std::u16string after;
  } cases[] = {
      {head + u"2020-01-02" + tail, "Backup", "DateRemind", head + u"2026-05-14" + tail},
      {head + tail, "backup", "dateremind", head + u"2026-05-14" + tail},
      {u"[Backup]\r\nx=1\r\n", "Backup", "DateRemind",
       u"[Backup]\r\nx=1\r\nDateRemind=2026-05-14\r\n"},
      {u"[A]\r\n", "Backup", "DateRemind", u"[A]\r\n[Backup]\r\nDateRemind=2026-05-14\r\n"},
      {u"", "Backup", "DateRemind", u"[Backup]\r\nDateRemind=2026-05-14\r\n"},
  };
  for (const auto& c : cases) {
    const auto written = changed_profile(utf16le_file(c.before), c.section, c.key, "2026-05-14", "\r\n");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, utf16le_file(c.after));
  }
  // A value beyond ASCII lands as its UTF-16.
  const std::string e_acute = "\xC3\xA9t\xC3\xA9";
  EXPECT_EQ(changed_profile(utf16le_file(u"[S]\r\nk=v\r\n"), "S", "k", e_acute, "\r\n"),
            utf16le_file(u"[S]\r\nk=\u00e9t\u00e9\r\n"));
}

TEST(ProfileText, Utf16FileThatWouldNotComeBackWholeIsNotWritten) {
  const std::string odd = utf16le_file(u"[S]\r\nk=v\r\n") + "x";
  EXPECT_FALSE(changed_profile(odd, "S", "k", "w", "\r\n").has_value());
  // Read, the odd byte is left out.
  EXPECT_EQ(profile_text(odd), "[S]\r\nk=v\r\n");
}

}  // namespace
