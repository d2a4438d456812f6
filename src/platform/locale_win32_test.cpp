#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/oledate.h"
#include "platform/locale.h"
#include "support/dates.h"

namespace {

using testing_support::D;
using testing_support::narrow;

std::wstring user_locale_name() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  return name;
}

double cut(double d, bool keep_minutes, bool keep_seconds) {
  oledate::CivilTime t = oledate::to_civil(d);
  if (!keep_minutes) t.hour = t.minute = 0;
  if (!keep_seconds) t.second = 0;
  t.millisecond = 0;
  return oledate::from_civil(t);
}

// Every day around the year GetDateFormatEx starts to work, of a leap year and of the first
// and the last valid year.
std::vector<double> sample_dates() {
  return testing_support::sample_dates({100, 1600, 1601, 2024, 9999});
}

// Every text Get_NextDate can write (short date; short date, blank, short time) and the
// general form, formatted and read back in the user's locale as it stands.
void expect_round_trip() {
  int failures = 0;
  for (double d : sample_dates()) {
    const std::wstring day = platform::format_short_date(d);
    const std::wstring hourly = day + L" " + platform::format_short_time(d);
    const std::wstring general = platform::format_general_date(d);
    const struct {
      const std::wstring& text;
      double expected;
    } forms[] = {{day, cut(d, false, false)},
                 {hourly, cut(d, true, false)},
                 {general, cut(d, true, true)}};
    for (const auto& f : forms) {
      double got = -1;
      try {
        got = platform::parse_date(f.text);
      } catch (const globals::Failure& e) {
        got = -1e9 - e.number();
      }
      if (got != f.expected) {
        ADD_FAILURE() << narrow(f.text) << " read as " << got << ", expected " << f.expected;
        if (++failures > 20) return;
      }
    }
  }
}

// Runs in the user's locale of the Wine prefix (or of Windows); under Wine that locale
// follows LC_ALL/LANG of the environment the tests are started in.
TEST(WindowsLocale, EveryNextDateTextReadsBackToTheSameDateAndMinute) {
  std::cout << "[ user locale ] " << narrow(user_locale_name()) << "\n";
  expect_round_trip();
}

// The texts this program writes are read by its own reader first: its answers must be
// those of VarDateFromStr wherever VarDateFromStr reads the text. Returns how many texts
// VarDateFromStr read (none, for patterns with words of their own).
int expect_read_as_var_date_from_str() {
  int compared = 0, failures = 0;
  for (double d : sample_dates()) {
    const std::wstring day = platform::format_short_date(d);
    for (std::wstring text : {day, day + L" " + platform::format_short_time(d),
                              platform::format_general_date(d)}) {
      DATE value = 0;
      if (FAILED(VarDateFromStr(text.data(), LOCALE_USER_DEFAULT, 0, &value))) continue;
      ++compared;
      const double expected = oledate::from_civil(oledate::to_civil(value));
      if (platform::parse_date(text) != expected) {
        ADD_FAILURE() << narrow(text) << " read as " << platform::parse_date(text)
                      << ", VarDateFromStr " << expected;
        if (++failures > 20) return compared;
      }
    }
  }
  return compared;
}

TEST(WindowsLocale, OwnFormsReadAsVarDateFromStrReadsThem) {
  EXPECT_GT(expect_read_as_var_date_from_str(), 1000);
}

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring user_setting(LCTYPE type) {
  wchar_t buf[128] = {};
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 128);
  return buf;
}

// Changes the user's short date pattern and time separator for one test and puts them back
// afterwards. Only under Wine: on a real desktop the tests leave the user's settings alone.
// The settings belong to the whole Wine prefix, so they are put back only while they are
// still ours: a process started meanwhile with another LANG has rewritten them already.
class UserPattern : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!under_wine()) GTEST_SKIP() << "changes the user's settings; done under Wine only";
    saved_date_ = user_setting(LOCALE_SSHORTDATE);
    saved_sep_ = user_setting(LOCALE_STIME);
  }
  void TearDown() override {
    if (saved_date_.empty()) return;
    if (user_setting(LOCALE_SSHORTDATE) == set_date_)
      SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, saved_date_.c_str());
    if (user_setting(LOCALE_STIME) == set_sep_)
      SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, saved_sep_.c_str());
  }
  void use(const wchar_t* pattern, const wchar_t* separator) {
    set_date_ = pattern;
    set_sep_ = separator;
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator));
    ASSERT_EQ(user_setting(LOCALE_SSHORTDATE), pattern);
  }

 private:
  std::wstring saved_date_, saved_sep_, set_date_, set_sep_;
};

TEST_F(UserPattern, TwoDigitYearPatternsStillWriteFourAndReadBack) {
  const struct {
    const wchar_t* pattern;
    const wchar_t* separator;
    double date;
    const wchar_t* general;
  } cases[] = {
      {L"dd.MM.yy", L":", D(2026, 5, 3, 17, 20, 5), L"03.05.2026 17:20:05"},
      {L"dd.MM.yy", L".", D(100, 5, 3, 17, 20, 5), L"03.05.0100 17.20.05"},
      {L"d/M/yy", L":", D(1600, 12, 31, 7, 5), L"31/12/1600 07:05:00"},
      {L"yy-MM-dd", L":", D(9999, 12, 31, 23, 59, 59), L"9999-12-31 23:59:59"},
      {L"yyyy'\u5e74'M'\u6708'd'\u65e5'", L":", D(2026, 5, 13, 8), L"2026\u5e745\u670813\u65e5 08:00:00"},
      // Quoted letters that would otherwise be fields.
      {L"dd'.'MM' de 'yyyy", L":", D(1700, 1, 2), L"02.01 de 1700"},
      {L"dd'.'MM' de 'yyyy", L":", D(1500, 1, 2, 9, 30), L"02.01 de 1500 09:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.pattern) + " with separator " + narrow(c.separator));
    use(c.pattern, c.separator);
    EXPECT_EQ(platform::format_general_date(c.date), c.general);
    expect_round_trip();
    expect_read_as_var_date_from_str();
  }
}

TEST(WindowsLocale, ShortDateHasAFourDigitYearEvenBefore1601) {
  // Keyed by the user's pattern: Wine's de-DE writes d.M.yyyy where Windows has dd.MM.yyyy.
  const std::wstring pattern = user_setting(LOCALE_SSHORTDATE);
  const struct {
    const wchar_t* pattern;
    double date;
    const wchar_t* short_date;
    const wchar_t* general;
  } cases[] = {
      {L"dd.MM.yyyy", D(2006, 5, 12), L"12.05.2006", L"12.05.2006"},
      {L"dd.MM.yyyy", D(100, 2, 1, 23, 59, 59, 999), L"01.02.0100", L"01.02.0100 23:59:59"},
      {L"d.M.yyyy", D(2006, 5, 12), L"12.5.2006", L"12.5.2006"},
      {L"d.M.yyyy", D(100, 2, 1, 23, 59, 59, 999), L"1.2.0100", L"1.2.0100 23:59:59"},
      {L"d.M.yyyy", D(1600, 12, 31, 7, 5), L"31.12.1600", L"31.12.1600 07:05:00"},
      {L"M/d/yyyy", D(2026, 5, 13, 17, 20, 5), L"5/13/2026", L"5/13/2026 17:20:05"},
      {L"M/d/yyyy", D(100, 2, 1), L"2/1/0100", L"2/1/0100"},
  };
  int checked = 0;
  for (const auto& c : cases) {
    if (pattern != c.pattern) continue;
    EXPECT_EQ(platform::format_short_date(c.date), c.short_date);
    EXPECT_EQ(platform::format_general_date(c.date), c.general);
    ++checked;
  }
  // In any locale: four year digits before and after the limit of GetDateFormatEx, and the
  // same shape on both sides of it.
  for (const auto& [date, year] : {std::pair{D(100, 2, 1), L"0100"}, std::pair{D(1600, 12, 31), L"1600"},
                                   std::pair{D(1601, 1, 1), L"1601"}, std::pair{D(9999, 12, 31), L"9999"}}) {
    const std::wstring text = platform::format_short_date(date);
    EXPECT_NE(text.find(year), std::wstring::npos) << narrow(text);
  }
  const std::wstring before = platform::format_short_date(D(1600, 11, 30));
  const std::wstring after = platform::format_short_date(D(1601, 11, 30));
  EXPECT_EQ(before.size(), after.size()) << narrow(before) << " / " << narrow(after);
  std::cout << "[ exact forms checked ] " << checked << " for pattern " << narrow(pattern) << "\n";
}

TEST(WindowsLocale, ShortTimeIsTwentyFourHourWithTwoDigits) {
  const std::wstring t = platform::format_short_time(D(2026, 5, 13, 7, 5, 59, 999));
  ASSERT_EQ(t.size(), 5u) << narrow(t);
  EXPECT_EQ(t.substr(0, 2), L"07");
  EXPECT_EQ(t.substr(3), L"05");
  EXPECT_EQ(platform::format_short_time(D(2026, 5, 13, 17, 20, 45)).substr(0, 2), L"17");
}

// A settings file carried over from Linux holds ISO dates; they read alike in every locale.
TEST(WindowsLocale, ReadsTheIsoFormsThatLinuxWrites) {
  const struct {
    const wchar_t* text;
    double expected;
  } cases[] = {
      {L"2026-05-13", D(2026, 5, 13)},
      {L"2026-12-01", D(2026, 12, 1)},
      {L"2026-01-12 17:20", D(2026, 1, 12, 17, 20)},
      {L"2026-05-13 07:05:09", D(2026, 5, 13, 7, 5, 9)},
      {L"2026-05-13T17:20:05", D(2026, 5, 13, 17, 20, 5)},
      {L"  2026-5-3\t", D(2026, 5, 3)},
      {L"0100-01-01", D(100, 1, 1)},
      {L"1600-12-31 23:59", D(1600, 12, 31, 23, 59)},
      {L"9999-12-31 23:59", D(9999, 12, 31, 23, 59)},
  };
  for (const auto& c : cases) {
    double got = -1;
    try {
      got = platform::parse_date(c.text);
    } catch (const globals::Failure& e) {
      ADD_FAILURE() << narrow(c.text) << ": error " << e.number();
    }
    EXPECT_EQ(got, c.expected) << narrow(c.text);
  }
  // ISO-shaped texts that are no date: see TextsThatAreNoDateAreATypeMismatch.
}

TEST(WindowsLocale, IsoShapedTextsThatAreNoDateAreReadAsVarDateFromStrReadsThem) {
  for (const wchar_t* text : {L"2026-13-05", L"2026-02-30", L"2026-05-13 24:00", L"2026-00-10",
                              L"2026-13-05 17:20"}) {
    std::wstring buffer = text;
    DATE value = 0;
    double expected = -1e9 - globals::kErrTypeMismatch;
    if (SUCCEEDED(VarDateFromStr(buffer.data(), LOCALE_USER_DEFAULT, 0, &value))) {
      oledate::CivilTime t = oledate::to_civil(value);
      expected = oledate::from_civil(t);
    }
    double got = -1;
    try {
      got = platform::parse_date(text);
    } catch (const globals::Failure& e) {
      got = -1e9 - e.number();
    }
    EXPECT_EQ(got, expected) << narrow(text);
  }
  // The system reader takes a month that cannot be one for the day: 13 May.
  EXPECT_EQ(platform::parse_date(L"2026-13-05"), D(2026, 5, 13));
}

TEST(WindowsLocale, TextsThatAreNoDateAreATypeMismatch) {
  for (const wchar_t* text : {L"", L"   ", L"soon", L"heute", L"x 12", L"2026-05-13T"}) {
    int number = 0;
    try {
      platform::parse_date(text);
    } catch (const globals::Failure& e) {
      number = e.number();
    }
    EXPECT_EQ(number, globals::kErrTypeMismatch) << narrow(text);
  }
}

}  // namespace

#endif  // _WIN32
