// Settings files saved as UTF-16 LE: read in the system code page, written back in UTF-16.
#include "platform/profile_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/profile_engine.h"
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

TEST(ProfileText, EightBitFilesAreTakenAsTheyAre) {
  const std::string file = "[S]\r\nk=\xE9t\xE9\r\n";
  EXPECT_EQ(profile_text(file), file);
  EXPECT_EQ(changed_profile(file, "S", "k", "v", "\n"), "[S]\r\nk=v\r\n");
  EXPECT_EQ(changed_profile("", "S", "k", "v", "\n"), "[S]\nk=v\n");
  // A UTF-8 byte-order mark is no UTF-16 one.
  EXPECT_EQ(profile_text("\xEF\xBB\xBF[S]\n"), "\xEF\xBB\xBF[S]\n");
}

TEST(ProfileText, Utf16FilesAreReadInTheSystemCodePage) {
  const std::u16string text = u"; Pflanzen\r\n[COMMON]\r\nNowText=jetzt\r\n[Gie\u00dfen]\r\nTaskText=Blumen gie\u00dfen\r\n";
  const std::string seen = profile_text(utf16le_file(text));
  EXPECT_EQ(seen, platform::to_system(wide(text)));
  EXPECT_EQ(profile_engine::find_value(seen, platform::to_system(L"Gie\u00dfen"), "TaskText"),
            platform::to_system(L"Blumen gie\u00dfen"));
  EXPECT_EQ(profile_engine::get_section_names(seen, 2000),
            platform::to_system(L"COMMON") + '\0' + platform::to_system(L"Gie\u00dfen") + '\0');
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
  // A value with characters of the code page lands as their UTF-16.
  const std::string e_acute = platform::to_system(L"\u00e9t\u00e9");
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
