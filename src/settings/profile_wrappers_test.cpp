/*
 * Runs the settings wrappers against real files in a temporary folder. write_ini creates a file
 * and returns the path that the wrappers take; what they write is checked by reading it back
 * through them or by comparing the bytes of the file. Most tests end by expecting no recorded
 * message box, which fixes the rule that missing values, cut values and refused writes are
 * ordinary results and not failures to report.
 */
#include "settings/profile_wrappers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/utf8.h"
#include "support/fakes.h"
#include "support/fixture.h"
#include "support/unicode.h"

namespace {

using namespace std::string_literals;

class ProfileWrappersTest : public testing_support::TempDirTest {};

// The blanks around "day" are dropped, and section and key are found in any case. A missing key,
// section or file each gives the same empty text. Of the 200 characters 149 come back, since the
// buffer of 150 also holds the closing NUL.
TEST_F(ProfileWrappersTest, StringsMissingOrCutAtTheValueBuffer) {
  const std::string long_value(200, 'v');
  const std::wstring ini = write_ini("[Backup]\nDateType = day \nLong=" + long_value + "\n");
  EXPECT_EQ(api::API_GetProfileString(ini, L"Backup", L"DateType"), L"day");
  EXPECT_EQ(api::API_GetProfileString(ini, L"backup", L"datetype"), L"day");
  EXPECT_EQ(api::API_GetProfileString(ini, L"Backup", L"Missing"), L"");
  EXPECT_EQ(api::API_GetProfileString(ini, L"Nowhere", L"DateType"), L"");
  EXPECT_EQ(api::API_GetProfileString(path(L"absent.ini"), L"Backup", L"DateType"), L"");
  EXPECT_EQ(api::API_GetProfileString(ini, L"Backup", L"Long"), std::wstring(149, L'v'));
  EXPECT_TRUE(fake::boxes().empty());
}

// The lengths 149 and 150 lie on either side of the limit. A missing value is empty in both
// readings that are compared, so it does not count as cut.
TEST_F(ProfileWrappersTest, ValueIsCutOnlyWhenLongerThanTheBuffer) {
  const std::wstring ini = write_ini("[T]\nFits=" + std::string(149, 'x') + "\nCut=" + std::string(150, 'x') +
                                     "\nShort=abc\n");
  EXPECT_FALSE(api::ProfileValueIsCut(ini, L"T", L"Fits"));
  EXPECT_TRUE(api::ProfileValueIsCut(ini, L"T", L"Cut"));
  EXPECT_FALSE(api::ProfileValueIsCut(ini, L"T", L"Short"));
  EXPECT_FALSE(api::ProfileValueIsCut(ini, L"T", L"Missing"));
}

// Reads each value twice, as a command line and as an ordinary setting. The ordinary reading drops
// the first and last quote whenever they match, which for Seven and Shell tears the quotes off two
// different words. The command reading leaves them, because the same quote occurs inside as well.
// Text, Whole and Fits have no inner quote of that kind, so both readings agree.
TEST_F(ProfileWrappersTest, CommandLinesKeepOnlyTheQuotesOfTheirWords) {
  const std::string seven_zip = "\"C:\\Program Files\\7-Zip\\7z.exe\" a \"D:\\b.7z\" \"C:\\Docs\"";
  const std::string shell = "'/bin/sh' '-c' 'echo started > out.txt'";
  const std::wstring ini = write_ini("[T]\nSeven = " + seven_zip + " \nShell=" + shell +
                                     "\nPlain=cmd /c echo\nText=\"quoted\"\nEmpty=\n"
                                     "Quotes=\"\"\nWhole='cmd /c exit'\n"
                                     "Long=\"" + std::string(147, 'x') + "\" \"\"\nFits=\"" +
                                     std::string(148, 'y') + "\"\n");
  const struct {
    const wchar_t* key;
    std::wstring command;
    std::wstring plain;  // what every other setting sees
  } cases[] = {
      {L"Seven", L"\"C:\\Program Files\\7-Zip\\7z.exe\" a \"D:\\b.7z\" \"C:\\Docs\"",
       L"C:\\Program Files\\7-Zip\\7z.exe\" a \"D:\\b.7z\" \"C:\\Docs"},
      {L"Shell", L"'/bin/sh' '-c' 'echo started > out.txt'", L"/bin/sh' '-c' 'echo started > out.txt"},
      {L"Plain", L"cmd /c echo", L"cmd /c echo"},
      {L"Text", L"quoted", L"quoted"},
      {L"Empty", L"", L""},
      {L"Quotes", L"", L""},
      {L"Whole", L"cmd /c exit", L"cmd /c exit"},
      {L"Missing", L"", L""},
      {L"Fits", std::wstring(148, L'y'), std::wstring(148, L'y')},
  };
  for (const auto& c : cases) {
    // The command is asked for in section "t" and the plain value in "T", so the section is also
    // matched without case here.
    EXPECT_EQ(api::API_GetProfileCommand(ini, L"t", c.key), c.command) << c.key;
    EXPECT_EQ(api::API_GetProfileString(ini, L"T", c.key), c.plain) << c.key;
  }
  // With its kept quotes the command is 152 characters long: seen cut, so it counts as cut.
  // Fits is 150 characters as written, but the pair around it goes and the rest fits.
  EXPECT_EQ(api::API_GetProfileCommand(ini, L"T", L"Long"), L"\"" + std::wstring(147, L'x') + L"\"");
  // The cut falls right behind a closing quote, 1 + 147 + 1 = 149 characters, so the shortened
  // text looks like a complete command. Just the comparison with the full length reveals that an
  // argument is gone.
  EXPECT_TRUE(api::ProfileValueIsCut(ini, L"T", L"Long"));
  EXPECT_FALSE(api::ProfileValueIsCut(ini, L"T", L"Fits"));
  EXPECT_TRUE(fake::boxes().empty());
}

// DateRemind stands in none of these files, so a successful write adds a key to an existing
// section. "Backups" shows that a section name has to match as a whole, and "; [Backup]" that a
// comment does not count as a section.
TEST_F(ProfileWrappersTest, TaskValuesGoOnlyIntoSectionsTheFileStillHas) {
  const struct {
    const char* what;
    const char* content;  // nullptr: no file
    api::TaskWrite expected;
  } cases[] = {
      {"the task is there", "[COMMON]\n[Backup]\nDateType=day\n", api::TaskWrite::written},
      {"named in another case, with blanks", "[ backup ]\nDateType=day\n", api::TaskWrite::written},
      {"removed", "[COMMON]\nNowText=now\n", api::TaskWrite::task_gone},
      {"renamed", "[Backups]\nDateType=day\n", api::TaskWrite::task_gone},
      {"only a comment names it", "; [Backup]\n[Other]\n", api::TaskWrite::task_gone},
      {"empty file", "", api::TaskWrite::task_gone},
      {"no file", nullptr, api::TaskWrite::task_gone},
  };
  for (const auto& c : cases) {
    const std::wstring ini = path(L"morvalen.ini");
    // The cases share one file name. Without this the last case, which needs the file to be
    // absent, would find the one left by the case before it.
    std::filesystem::remove(std::filesystem::path(ini));
    if (c.content) write_ini(c.content);
    EXPECT_EQ(api::WriteTaskValue(ini, L"Backup", L"DateRemind", L"2026-05-14"), c.expected) << c.what;
    if (c.expected == api::TaskWrite::written) {
      EXPECT_EQ(api::API_GetProfileString(ini, L"Backup", L"DateRemind"), L"2026-05-14") << c.what;
    } else if (c.content) {
      // The bytes are compared, not just the values, so a refused task leaves the file exactly as
      // it was, with no section or key added.
      EXPECT_EQ(read_file(ini), c.content) << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ini))) << c.what;
    }
  }
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(ProfileWrappersTest, IntegersOutsideSixteenBitsGiveTheDefaultSilently) {
  // The fallback is 1, so it can be told from the 0 that "abc" gives: a key that is present but
  // holds no number does not use the fallback. "12abc" counts up to its last digit. 32768 and
  // -40000 do not fit 16 bits and give 1, while 4294967295 is read as the two's complement of -1,
  // which does fit.
  struct Case {
    const char* value;  // nullptr: key missing
    int expected;
  } cases[] = {{nullptr, 1},    {"7", 7},          {"-3", -3},         {"abc", 0},
               {"12abc", 12},   {"32767", 32767},  {"-32768", -32768}, {"32768", 1},
               {"99999", 1},    {"-40000", 1},     {"4294967295", -1}, {" 5 ", 5}};
  for (const auto& c : cases) {
    // For nullptr the section is written without the key, so it is the key alone that is missing.
    const std::wstring ini = write_ini(c.value ? "[T]\nDateTypeValue="s + c.value + "\n" : "[T]\n"s);
    EXPECT_EQ(api::API_GetProfileInt(ini, L"T", L"DateTypeValue", 1), c.expected) << (c.value ? c.value : "missing");
  }
  EXPECT_TRUE(fake::boxes().empty());
}

// The list of the first file has 14 characters, 6 + 1 for each name, so it has to be read by its
// length. A key that stands before any section adds no name.
TEST_F(ProfileWrappersTest, SectionNamesEachFollowedByANul) {
  EXPECT_EQ(api::API_GetPrivateProfileSectionNames(write_ini("[COMMON]\nA=1\n[Backup]\n")), L"COMMON\0Backup\0"s);
  EXPECT_EQ(api::API_GetPrivateProfileSectionNames(write_ini("; nothing\nA=1\n")), L"");
  EXPECT_EQ(api::API_GetPrivateProfileSectionNames(path(L"absent.ini")), L"");
}

TEST_F(ProfileWrappersTest, WritesLandOrReportFalse) {
  const std::wstring ini = write_ini("[Backup]\nDateType=day\n");
  EXPECT_TRUE(api::WritePrivateProfileString(ini, L"Backup", L"DateRemind", L"13.05.2006"));
  EXPECT_EQ(api::API_GetProfileString(ini, L"Backup", L"DateRemind"), L"13.05.2006");
  const std::wstring nowhere = path(L"missing-folder") + L"/morvalen.ini";
  // The folder does not exist, so the file cannot be created; the wrapper answers false.
  EXPECT_FALSE(api::WritePrivateProfileString(nowhere, L"Backup", L"DateRemind", L"x"));
  EXPECT_TRUE(fake::boxes().empty());  // a refused write is no failure
}

// Shows that writing and reading agree with each other. Which bytes end up in the file is left to
// the next test.
TEST_F(ProfileWrappersTest, NonAsciiTextsRoundTrip) {
  const std::wstring ini = write_ini("[COMMON]\n");
  const std::wstring text = L"N\u00e4chster Termin:";
  ASSERT_TRUE(api::WritePrivateProfileString(ini, L"COMMON", L"NextDateText", text));
  EXPECT_EQ(api::API_GetProfileString(ini, L"COMMON", L"NextDateText"), text);
}

// One task in each encoding an editor saves, on either platform: names and texts come back
// as typed, names match without case, and a write changes only the one line, in the file's
// own encoding. (The Windows test binary runs in code page 1252, the Linux one reads legacy
// files as Windows-1252.)
TEST_F(ProfileWrappersTest, EveryEncodingReadAndWrittenAsTyped) {
  // These two texts stay below U+0100, so they can also be stored with one byte per character. The
  // text appended in the Unicode cases cannot, and its last character lies above U+FFFF, which
  // needs two units in UTF-16.
  const std::wstring uebung = L"\u00dcbung", giessen = L"Blumen gie\u00dfen, caf\u00e9";
  const std::wstring world = L" \u6c34\u3084\u308a \U0001F331";
  // Builds both the file at the start and the one expected after the write, so the two differ in
  // the reminder alone. The name also stands in a comment, and a blank line precedes [Other], so
  // that a write which disturbs either shows up in the bytes.
  auto text = [](const std::wstring& name, const std::wstring& task, const std::wstring& remind) {
    return L"; " + name + L"\r\n[COMMON]\r\nNowText=jetzt\r\n[" + name + L"]\r\nDateType=day\r\n"
           L"TaskText=" + task + L"\r\nDateRemind=" + remind + L"\r\n\r\n[Other]\r\nDateType=none\r\n";
  };
  auto utf8 = [](const std::wstring& t) { return platform::wide_utf8(t); };
  // Keeps the low byte of each character. That is right for the letters used here, such as U+00DC
  // stored as DC, but not for characters from U+0100 up.
  auto latin1 = [](const std::wstring& t) {
    std::string out;
    for (const wchar_t c : t) out += static_cast<char>(c);
    return out;
  };
  auto utf16 = [](const std::wstring& t) {
    std::u16string units;
    for (const wchar_t c : t) {
      const auto point = static_cast<char32_t>(c);
      // A wide character of four bytes holds a whole code point and has to be split: U+1F331 less
      // 10000 hex is F331, which gives D83C and DF31. Where it has two bytes the text already
      // consists of such units and they are copied.
      if (sizeof(wchar_t) == 4 && point >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(point);
      }
    }
    return testing_support::utf16le_file(units);
  };
  const struct {
    const char* what;
    std::wstring name, task;
    std::function<std::string(const std::wstring&)> encode;
    bool system_functions;  // the Windows build hands this file to the system functions
  } cases[] = {
      {"ASCII", L"Backup", L"copy files", utf8, true},
      {"Windows-1252", uebung, giessen, latin1, true},
      {"UTF-8", uebung, giessen + world, utf8, false},
      {"UTF-8 with its mark", uebung, giessen + world,
       [&](const std::wstring& t) { return "\xEF\xBB\xBF" + utf8(t); }, false},
      {"UTF-16 LE", uebung, giessen + world, utf16, true},
  };
  for (const auto& c : cases) {
    const std::wstring ini = write_ini(c.encode(text(c.name, c.task, L"2020-01-02")));
    EXPECT_EQ(api::API_GetPrivateProfileSectionNames(ini), L"COMMON\0"s + c.name + L'\0' + L"Other\0"s)
        << c.what;
    EXPECT_EQ(api::API_GetProfileString(ini, c.name, L"TaskText"), c.task) << c.what;
    EXPECT_EQ(api::API_GetProfileString(ini, L"COMMON", L"NowText"), L"jetzt") << c.what;
    std::wstring other_case = c.name;
    // Turns "Backup" into "BACKUP" and the umlaut name into one with a small first letter and
    // capitals after it, so the lookup has to fold a letter beyond ASCII too.
    for (wchar_t& ch : other_case) ch = (ch >= L'a' && ch <= L'z') ? ch - 32 : ch == L'\u00dc' ? L'\u00fc' : ch;
    std::wstring expected = text(c.name, c.task, L"2026-05-14");
#ifdef _WIN32
    // Wine's system functions differ from Windows' in two ways: they match letters beyond
    // ASCII only in their own case (Windows in either, as the engine does), and their write
    // puts the whole file back in their own layout, without blank lines.
    if (c.system_functions) {
      if (c.name != L"Backup") other_case = c.name;
      // The text has a single blank line, the one before [Other], so replacing the first match is
      // enough.
      expected.replace(expected.find(L"\r\n\r\n"), 4, L"\r\n");
    }
#endif
    EXPECT_EQ(api::API_GetProfileString(ini, other_case, L"datetype"), L"day") << c.what;
    // The section is addressed in the changed case but must be the one already in the file. Had
    // the name not matched, a second section would be added and the comparison of bytes below
    // would fail.
    ASSERT_TRUE(api::WritePrivateProfileString(ini, other_case, L"DateRemind", L"2026-05-14")) << c.what;
    // The expected text goes through the encoder that made the file, so its encoding and, where
    // there is one, its leading mark must survive the write.
    EXPECT_EQ(read_file(ini), c.encode(expected)) << c.what;
  }
  EXPECT_TRUE(fake::boxes().empty());
}

}  // namespace
