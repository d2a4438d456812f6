/*
 * Checks the Linux date functions under six locales: what the formatters write, that parse_date
 * reads it back, and what it accepts or refuses beyond that. A test installs a locale with
 * ThreadLocale, asserts that it exists, and then calls the platform functions, which follow the
 * calling thread's locale. That locale is the one state the tests share, so each guard has to end
 * before the next one is meant to rule. Expected values are built through the same oledate
 * conversions as the parser's results, so doubles are compared exactly, with no tolerance.
 */
#ifndef _WIN32

#include <gtest/gtest.h>

#include <locale.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <cwchar>

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/oledate.h"
#include "platform/locale.h"
#include "support/dates.h"

namespace {

using testing_support::D;
using testing_support::narrow;
using testing_support::sample_dates;

// Switches the calling thread to a locale for the lifetime of the object.
class ThreadLocale {
 public:
  // newlocale gives null for a locale the machine lacks; the thread then keeps the locale it had.
  // Callers must assert ok() first, or the checks would run in the wrong locale.
  explicit ThreadLocale(const char* name) : locale_(newlocale(LC_ALL_MASK, name, nullptr)) {
    if (locale_) previous_ = uselocale(locale_);
  }
  ~ThreadLocale() {
    if (!locale_) return;
    // The old locale goes back before the other is freed, since freeing a locale that is still the
    // thread's current one is undefined.
    uselocale(previous_);
    freelocale(locale_);
  }
  bool ok() const { return locale_ != nullptr; }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

// The moment cut to whole minutes, as a short date + short time text keeps it.
double to_minute(double d) {
  // Going through the calendar fields avoids arithmetic on the fraction of the double: 17:20:05
  // becomes exactly what from_civil gives for 17:20:00, the value a text without seconds parses
  // to.
  oledate::CivilTime t = oledate::to_civil(d);
  t.second = 0;
  t.millisecond = 0;
  return oledate::from_civil(t);
}
double to_second(double d) {
  oledate::CivilTime t = oledate::to_civil(d);
  t.millisecond = 0;
  return oledate::from_civil(t);
}
double to_day(double d) {
  oledate::CivilTime t = oledate::to_civil(d);
  // The four zeros are hour, minute, second and millisecond, so the result is midnight of the same
  // day.
  return oledate::from_civil({t.year, t.month, t.day, 0, 0, 0, 0});
}

class LocaleRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(LocaleRoundTrip, EveryNextDateTextReadsBackToTheSameDateAndMinute) {
  ThreadLocale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "locale " << GetParam() << " is not installed";
  // Every day of a few years that matter: a leap year, the first and the last valid one, and
  // the epoch.
  const std::vector<double> dates = sample_dates({100, 1899, 1900, 2024, 9999});
  // Keeps the loop from passing on an empty or thin list. The five years hold 1826 days, so one
  // moment a day would not reach this bound.
  ASSERT_GT(dates.size(), 3000u);
  for (double d : dates) {
    const std::wstring day = platform::format_short_date(d);
    const std::wstring hourly = day + L" " + platform::format_short_time(d);
    const std::wstring general = platform::format_general_date(d);
    // ASSERT rather than EXPECT: the first bad date ends the test for this locale instead of
    // reporting thousands.
    ASSERT_EQ(platform::parse_date(day), to_day(d)) << narrow(day);
    ASSERT_EQ(platform::parse_date(hourly), to_minute(d)) << narrow(hourly);
    ASSERT_EQ(platform::parse_date(general), to_second(d)) << narrow(general);
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, LocaleRoundTrip,
                         ::testing::Values("C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8",
                                           "ja_JP.UTF-8", "ko_KR.UTF-8"),
                         [](const auto& info) {
                           // GoogleTest takes only ASCII letters, digits and underscores in a
                           // parameter's name, so de_DE.UTF-8 becomes de_DE_UTF_8.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(LocaleForms, DatesAreWrittenInIsoFormInEveryLocale) {
  // The rows cover the edges of the format: 07:05:59.999 stays at second 59, one second past
  // midnight still shows a time while midnight itself does not, and the year 100 is padded to
  // 0100.
  const struct {
    double date;
    std::wstring short_date, short_time, general;
  } cases[] = {
      {D(2026, 5, 13, 17, 20, 5), L"2026-05-13", L"17:20", L"2026-05-13 17:20:05"},
      {D(2026, 5, 13, 7, 5, 59, 999), L"2026-05-13", L"07:05", L"2026-05-13 07:05:59"},
      {D(2026, 5, 13, 0, 0, 1), L"2026-05-13", L"00:00", L"2026-05-13 00:00:01"},
      {D(2006, 5, 12), L"2006-05-12", L"00:00", L"2006-05-12"},
      {D(100, 2, 1, 23, 59, 59, 999), L"0100-02-01", L"23:59", L"0100-02-01 23:59:59"},
      {D(9999, 12, 31, 12), L"9999-12-31", L"12:00", L"9999-12-31 12:00:00"},
  };
  for (const char* name : {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8",
                           "ko_KR.UTF-8"}) {
    ThreadLocale locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    for (const auto& c : cases) {
      EXPECT_EQ(platform::format_short_date(c.date), c.short_date) << name;
      EXPECT_EQ(platform::format_short_time(c.date), c.short_time) << name;
      EXPECT_EQ(platform::format_general_date(c.date), c.general) << name;
    }
  }
}

TEST(LocaleForms, WhatOneLocaleWritesAnotherReadsAsTheSameDate) {
  const char* locales[] = {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8",
                           "ko_KR.UTF-8"};
  // 12/01 and 01/12 are the days that one locale's short form misreads in another's.
  const double dates[] = {D(2026, 12, 1), D(2026, 1, 12, 17, 20), D(2026, 12, 27),
                          D(2026, 5, 13, 8, 5)};
  for (const char* writer : locales) {
    // The texts outlive the inner block, but the writer's locale does not: it is restored there,
    // so reading starts from the thread's own locale.
    std::vector<std::wstring> texts;
    {
      ThreadLocale locale(writer);
      ASSERT_TRUE(locale.ok()) << writer;
      for (double d : dates)
        texts.push_back(platform::format_short_date(d) + L" " + platform::format_short_time(d));
    }
    for (const char* reader : locales) {
      ThreadLocale locale(reader);
      ASSERT_TRUE(locale.ok()) << reader;
      for (std::size_t k = 0; k < texts.size(); ++k) {
        // As an OLE date, -1 is 29 December 1899, which is none of the dates used here, so a
        // failed read cannot pass for a match.
        double value = -1;
        // Catching the failure lets the remaining pairs of locales run and names the pair that
        // broke.
        try {
          value = platform::parse_date(texts[k]);
        } catch (const globals::Failure&) {
          ADD_FAILURE() << narrow(texts[k]) << " from " << writer << " unreadable in " << reader;
        }
        EXPECT_EQ(value, to_minute(dates[k])) << narrow(texts[k]) << " from " << writer << " in "
                                              << reader;
      }
    }
  }
}

// Settings files written before dates were stored in ISO form hold the locale's short form:
// what strftime makes of the locale's D_FMT still reads as the same day.
TEST(LocaleParser, ReadsTheLocaleShortFormOfOlderFiles) {
  for (const char* name : {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8",
                           "ko_KR.UTF-8"}) {
    ThreadLocale locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    // Stops a locale after ten bad dates; the weekly step tries about 5200 of them.
    int failures = 0;
    // Two-digit years read in the window 1930..2029, so the days of that window.
    for (double d = D(1930, 1, 1); d <= D(2029, 12, 31) && failures < 10; d += 7) {
      const oledate::CivilTime t = oledate::to_civil(d);
      std::tm tm{};
      // std::tm counts years from 1900 and months from 0. tm_wday stays 0, which does no harm: the
      // parser steps over a weekday name without comparing it with the date.
      tm.tm_year = t.year - 1900;
      tm.tm_mon = t.month - 1;
      tm.tm_mday = t.day;
      tm.tm_hour = 9;
      tm.tm_min = 41;
      wchar_t out[128];
      const std::size_t n = std::wcsftime(out, 128, L"%x %H:%M", &tm);
      // wcsftime returns 0 when the text does not fit, and the buffer's content is then
      // unspecified, so this must come before out is used.
      ASSERT_GT(n, 0u);
      const std::wstring text(out, n);
      double value = -1;
      try {
        value = platform::parse_date(text);
      } catch (const globals::Failure&) {
      }
      // One comparison covers both a wrong date and a refused text, which leaves value at -1. The
      // expected value is rebuilt because d is midnight while the text says 9:41.
      if (value != D(t.year, t.month, t.day, 9, 41)) {
        ADD_FAILURE() << name << ": " << narrow(text) << " read as " << value;
        ++failures;
      }
    }
  }
}

// The error number parse_date fails with, 0 when it reads the text.
int parse_failure(const std::wstring& text, double* value = nullptr) {
  // On failure *value is left alone, so a caller's starting value survives. Exceptions other than
  // globals::Failure pass through and fail the test.
  try {
    const double d = platform::parse_date(text);
    if (value) *value = d;
  } catch (const globals::Failure& f) {
    return f.number();
  }
  return 0;
}

TEST(LocaleParser, AcceptsTheLocaleFormsAndIso) {
  // Traced for 13.05.26 in German: day 13, a point, month 5, a point, then a year of two digits;
  // 26 is below 30, so 2026. In 01.01.0100 four digits are read, so the window does not apply and
  // the year stays 100.
  const struct {
    const char* locale;
    std::wstring text;
    double expected;
  } cases[] = {
      {"de_DE.UTF-8", L"13.05.2026", D(2026, 5, 13)},
      {"de_DE.UTF-8", L"1.5.2026", D(2026, 5, 1)},
      {"de_DE.UTF-8", L"  13.05.2026\t ", D(2026, 5, 13)},
      {"de_DE.UTF-8", L"29.02.2024", D(2024, 2, 29)},
      {"de_DE.UTF-8", L"13.05.2026 17:20", D(2026, 5, 13, 17, 20)},
      {"de_DE.UTF-8", L"13.05.2026   7:05:09", D(2026, 5, 13, 7, 5, 9)},
      {"de_DE.UTF-8", L"13.05.2026 00:00", D(2026, 5, 13)},
      {"de_DE.UTF-8", L"13.05.26", D(2026, 5, 13)},  // two-digit years: 00..29 -> 2000s
      {"de_DE.UTF-8", L"13.05.29", D(2029, 5, 13)},
      {"de_DE.UTF-8", L"13.05.30", D(1930, 5, 13)},  // 30..99 -> 1900s
      {"de_DE.UTF-8", L"01.01.0100", D(100, 1, 1)},
      {"de_DE.UTF-8", L"31.12.9999 23:59:59", D(9999, 12, 31, 23, 59, 59)},
      {"de_DE.UTF-8", L"2026-05-13", D(2026, 5, 13)},
      {"de_DE.UTF-8", L"2026-05-13 17:20", D(2026, 5, 13, 17, 20)},
      {"de_DE.UTF-8", L"2026-05-13T17:20:05", D(2026, 5, 13, 17, 20, 5)},
      {"de_DE.UTF-8", L" 2026-5-3 ", D(2026, 5, 3)},
      {"en_US.UTF-8", L"5/13/2026", D(2026, 5, 13)},
      {"en_US.UTF-8", L"05/13/2026 17:20", D(2026, 5, 13, 17, 20)},
      {"en_GB.UTF-8", L"13/05/2026", D(2026, 5, 13)},
      {"en_GB.UTF-8", L"13/05/26 9:00", D(2026, 5, 13, 9)},
      {"C.UTF-8", L"05/13/26", D(2026, 5, 13)},
      {"ja_JP.UTF-8", L"2026\u5e745\u670813\u65e5 17:20", D(2026, 5, 13, 17, 20)},
      {"ko_KR.UTF-8", L"2026\ub1445\uc6d413\uc77c", D(2026, 5, 13)},  // blanks left out
      {"ko_KR.UTF-8", L"2026\ub144  05\uc6d4 13\uc77c 08:15", D(2026, 5, 13, 8, 15)},
      {"ko_KR.UTF-8", L"2026-05-13", D(2026, 5, 13)},
  };
  for (const auto& c : cases) {
    ThreadLocale locale(c.locale);
    ASSERT_TRUE(locale.ok()) << c.locale;
    double value = -1;
    EXPECT_EQ(parse_failure(c.text, &value), 0) << c.locale << ": " << narrow(c.text);
    EXPECT_EQ(value, c.expected) << c.locale << ": " << narrow(c.text);
  }
}

TEST(LocaleParser, RejectsEverythingElseAsTypeMismatch) {
  // The texts fail at different stages. 13.05.20266 gives the year 2026 and leaves a 6 where a
  // blank must precede a time; 13.05.2 has a one-digit year. 13/05/2026 in en_US has the right
  // shape, and only the check for a real date refuses month 13.
  const struct {
    const char* locale;
    std::wstring text;
  } cases[] = {
      {"de_DE.UTF-8", L""},
      {"de_DE.UTF-8", L"   "},
      {"de_DE.UTF-8", L"heute"},
      {"de_DE.UTF-8", L"30.02.2026"},
      {"de_DE.UTF-8", L"29.02.2025"},
      {"de_DE.UTF-8", L"29.02.1900"},
      {"de_DE.UTF-8", L"13.13.2026"},
      {"de_DE.UTF-8", L"00.05.2026"},
      {"de_DE.UTF-8", L"13.05.0099"},      // before the year 100
      {"de_DE.UTF-8", L"13.05.2"},
      {"de_DE.UTF-8", L"13.05.20266"},
      {"de_DE.UTF-8", L"13.05."},
      {"de_DE.UTF-8", L"13.05.2026x"},
      {"de_DE.UTF-8", L"13.05.2026 24:00"},
      {"de_DE.UTF-8", L"13.05.2026 17:60"},
      {"de_DE.UTF-8", L"13.05.2026 17:20:60"},
      {"de_DE.UTF-8", L"13.05.2026 17"},
      {"de_DE.UTF-8", L"13.05.2026 17:2"},
      {"de_DE.UTF-8", L"13.05.2026 17:20 x"},
      {"de_DE.UTF-8", L"13.05.202617:20"},
      {"de_DE.UTF-8", L"13.05.2026T17:20"},  // the T belongs to the ISO form only
      {"de_DE.UTF-8", L"05/13/2026"},        // another locale's form
      {"de_DE.UTF-8", L"17:20"},
      {"de_DE.UTF-8", L"2026-02-30"},
      {"de_DE.UTF-8", L"26-05-13"},
      {"de_DE.UTF-8", L"2026-05-13T"},
      {"de_DE.UTF-8", L"2026-05-13T 17:20"},
      {"de_DE.UTF-8", L"2026-05-13 17:20:5"},
      {"en_US.UTF-8", L"13/05/2026"},
      {"en_GB.UTF-8", L"05/13/2026"},
      {"ja_JP.UTF-8", L"2026\u5e7405\u670813"},  // the closing character is missing
      {"ja_JP.UTF-8", L"13.05.2026"},
  };
  for (const auto& c : cases) {
    ThreadLocale locale(c.locale);
    ASSERT_TRUE(locale.ok()) << c.locale;
    // A text that is wrongly accepted gives 0, so it fails here just as a different error number
    // would.
    EXPECT_EQ(parse_failure(c.text), globals::kErrTypeMismatch) << c.locale << ": " << narrow(c.text);
  }
}

}  // namespace

#endif  // _WIN32
