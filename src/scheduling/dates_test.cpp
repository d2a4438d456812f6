/*
 * Runs the reading of reminder dates, the computing of next dates and the "since" texts against a
 * fake clock and recorded message boxes. Most tests write a small settings file through ini, set
 * the clock where its default moment will not do, call one procedure and compare the result
 * exactly. Expected date texts come from locale helpers, so they follow the same regional format
 * as the code under test. A failure must show as a neutral result plus exactly one box, which
 * expect_single_error checks. Loops call fake::reset before each case, because boxes left over
 * from one case would spoil the count of the next.
 */
#include "scheduling/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "base/box.h"
#include "base/oledate.h"
#include "platform/encoding.h"
#include "platform/locale.h"
#include "support/dates.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using testing_support::date_text;
using testing_support::date_time_text;
using testing_support::wdate_text;
using testing_support::wdate_time_text;

// Time parts left out are zero, so D(2026, 5, 13) is midnight. Day 0 is 30 December 1899 and hours
// are fractions of a day, so D(1899, 12, 31, 6) gives 1.25.
double D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return oledate::from_civil({y, mo, d, h, mi, s, ms});
}

class DatesTest : public testing_support::TempDirTest {
 protected:
  // A settings file with one task "Task" made of the given lines, after a COMMON section.
  std::wstring ini(const std::string& task, const std::string& common = "") {
    // Each settings line passed in must bring its own line end: without it the text in common
    // would run into the [Task] header and the section would not be found.
    return write_ini("[COMMON]\r\n" + common + "[Task]\r\n" + task);
  }
  // The one error box expected, by title and error number.
  void expect_single_error(const std::wstring& title, int number) {
    // A fatal assertion, because the next line reads element 0, which does not exist when no box
    // was shown.
    ASSERT_EQ(fake::boxes().size(), 1u);
    const fake::Box& box = fake::boxes()[0];
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.style, globals::kStyleError);
    EXPECT_TRUE(box.beeped);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // number and the blank line after it are fixed, while the wording of the error that follows is
    // left open.
    EXPECT_EQ(box.prompt.rfind(L"Fehler: " + std::to_wstring(number) + L"\r\n\r\n", 0), 0u)
        << std::string(box.prompt.begin(), box.prompt.end());
  }
};

// Besides the four words, the cases try near misses: another case ("Hour"), a plural ("days") and
// a leading blank (" day"). They must give the empty code, since the match is neither trimmed nor
// case-blind.
TEST(IntervalCode, MapsExactlyTheFourRhythmWords) {
  const struct {
    const wchar_t* date_type;
    const wchar_t* code;
  } cases[] = {{L"hour", L"h"}, {L"day", L"d"},   {L"week", L"ww"}, {L"month", L"m"},
               {L"once", L""},  {L"none", L""},   {L"Hour", L""},   {L"days", L""},
               {L" day", L""},  {L"", L""}};
  for (const auto& c : cases) EXPECT_EQ(scheduling::interval_code(c.date_type), c.code) << c.date_type;
}

// The reminder is handed to Get_NextDate as a number and does not appear in the task lines, so a
// case can pair any reminder with any rhythm.
struct NextCase {
  const char* name;
  std::string task;   // the lines of the section
  double reminder;
  double now;
  std::wstring expected;
};

// Covers the choice of starting point and the arithmetic of each rhythm. Months keep the day where
// they can and otherwise take the last day of the target month: 31 January 2026 plus one gives 28
// February, and 29 February in 2024. Days, weeks and months give a date without a time. Hours give
// minutes too, with the seconds dropped: 14:20:45 plus three hours reads 17:20.
TEST_F(DatesTest, NextDateFollowsTheRhythm) {
  const double now = D(2026, 5, 13, 14, 20, 45);  // the fake clock's own default
  // Cases with NextFromSince=true have no DateRemind line and still count from the reminder passed
  // in: a missing value is not an unreadable one. Where the count starts from now, the reminder
  // lies far off or is 0, so that using it by mistake would show in the result.
  const NextCase cases[] = {
      {"month from 31 January", "DateType=month\r\nDateTypeValue=1\r\nNextFromSince=true\r\n",
       D(2026, 1, 31, 10), now, wdate_text(2026, 2, 28)},
      {"month from 31 January, leap year", "DateType=month\r\nNextFromSince=true\r\n",
       D(2024, 1, 31, 10), now, wdate_text(2024, 2, 29)},
      {"month across the year end", "DateType=month\r\nDateTypeValue=2\r\nNextFromSince=true\r\n",
       D(2025, 12, 31, 10), now, wdate_text(2026, 2, 28)},
      {"two weeks from now", "DateType=week\r\nDateTypeValue=2\r\n", D(2020, 1, 1), now,
       wdate_text(2026, 5, 27)},
      {"three hours from 14:20:45", "DateType=hour\r\nDateTypeValue=3\r\n", D(2020, 1, 1), now,
       wdate_time_text(2026, 5, 13, 17, 20)},
      {"hours into the next day", "DateType=hour\r\nDateTypeValue=12\r\n", 0, D(2026, 12, 31, 20, 5, 59),
       wdate_time_text(2027, 1, 1, 8, 5)},
      {"a day from the last minute of the year", "DateType=day\r\n", 0, D(2026, 12, 31, 23, 59, 59),
       wdate_text(2027, 1, 1)},
      {"day from 28 February of a leap year", "DateType=day\r\nNextFromSince=true\r\n",
       D(2028, 2, 28, 23, 0), now, wdate_text(2028, 2, 29)},
      // Only the exact word counts; anything else counts from the present moment.
      {"NextFromSince True", "DateType=day\r\nNextFromSince=True\r\n", D(2026, 1, 1), now,
       wdate_text(2026, 5, 14)},
      {"NextFromSince yes", "DateType=day\r\nNextFromSince=yes\r\n", D(2026, 1, 1), now,
       wdate_text(2026, 5, 14)},
      // Overdue by many intervals: one interval on from the reminder, still in the past.
      {"overdue from the reminder", "DateType=week\r\nNextFromSince=true\r\n", D(2026, 3, 1, 9), now,
       wdate_text(2026, 3, 8)},
      {"once", "DateType=once\r\n", D(2026, 1, 1), now, L"0"},
      {"none", "DateType=none\r\n", D(2026, 1, 1), now, L"0"},
      {"unknown word", "DateType=daily\r\nNextFromSince=true\r\n", D(2026, 1, 1), now, L"0"},
      {"no DateType", "NextFromSince=true\r\n", D(2026, 1, 1), now, L"0"},
  };
  for (const NextCase& c : cases) {
    fake::reset();
    // Set after the reset, so that the time of this case is the one that stands.
    fake::set_now(c.now);
    EXPECT_EQ(app_code::Get_NextDate(c.reminder, ini(c.task), L"Task"), c.expected) << c.name;
    // A task without a rhythm, even one with an unknown word such as "daily", gives "0" silently
    // here; no error is told for it.
    EXPECT_TRUE(fake::boxes().empty()) << c.name;
  }
}

TEST_F(DatesTest, DateTypeValueBelowOneOrUnreadableCountsAsOne) {
  // The day after the fake clock's default date, 13 May 2026. Getting it proves that the count
  // fell back to 1.
  const std::wstring one_day = wdate_text(2026, 5, 14);
  // Zero, a negative number, text, a number above the 16-bit limit of 32767 and an empty value:
  // each must fall back without stopping the calculation.
  for (const char* value : {"0", "-3", "abc", "99999", ""}) {
    fake::reset();
    const std::wstring path = ini(std::string("DateType=day\r\nDateTypeValue=") + value + "\r\n");
    EXPECT_EQ(app_code::Get_NextDate(0, path, L"Task"), one_day) << value;
  }
  // A value that is read is used as it stands.
  EXPECT_EQ(app_code::Get_NextDate(0, ini("DateType=day\r\nDateTypeValue=32767\r\n"), L"Task"),
            wdate_text(2116, 1, 29));
}

// Follows a task through two runs. One week on from 1 March is 8 March, still before 13 May, so
// the stored date leaves the task due again: a single interval is added, with no catching up to
// the present.
TEST_F(DatesTest, OverdueNextDateStaysDueOnTheNextRun) {
  const std::wstring path = ini("DateType=week\r\nNextFromSince=true\r\nDateRemind=" +
                                date_text(2026, 3, 1) + "\r\n");
  // The date has to be read first, because Get_NextDate takes it as an argument and does not work
  // it out itself.
  const double reminder = app_code::Get_ReminderDate(path, L"Task");
  const std::wstring next = app_code::Get_NextDate(reminder, path, L"Task");
  // What the decline path would store, read back as the next run reads it.
  const std::wstring stored = ini("DateType=week\r\nNextFromSince=true\r\nDateRemind=" +
                                  platform::to_system(next) + "\r\n");
  // Whole days are exact in a double, so plain equality is enough after the round trip through
  // text.
  EXPECT_EQ(app_code::Get_ReminderDate(stored, L"Task"), D(2026, 3, 8));
  EXPECT_LT(app_code::Get_ReminderDate(stored, L"Task"), D(2026, 5, 13, 14, 20, 45));
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(DatesTest, UnreadableReminderCountsTheNextDateFromThePresentMoment) {
  // The reminder passed in is what Get_ReminderDate gave for the text: the zero date. Counted
  // from there the next date would lie a century back and the task would be due for ever.
  const struct {
    const char* stored;
    std::string task;
    std::wstring expected;
  } cases[] = {
      {"someday", "DateType=day\r\n", wdate_text(2026, 5, 14)},
      {"31.02.2026", "DateType=week\r\nDateTypeValue=2\r\n", wdate_text(2026, 5, 27)},
      {"next month", "DateType=month\r\n", wdate_text(2026, 6, 13)},
      {"0", "DateType=hour\r\nDateTypeValue=3\r\n", wdate_time_text(2026, 5, 13, 17, 20)},
  };
  // Both procedures run before the boxes are counted, so a second report from Get_NextDate about
  // the same bad value would fail the case.
  for (const auto& c : cases) {
    fake::reset();
    const std::wstring path =
        ini(c.task + "NextFromSince=true\r\nDateRemind=" + c.stored + "\r\n");
    const double reminder = app_code::Get_ReminderDate(path, L"Task");
    // Makes sure that the fallback value really is what goes into Get_NextDate; otherwise the case
    // would prove nothing about it.
    ASSERT_EQ(reminder, 0.0) << c.stored;
    EXPECT_EQ(app_code::Get_NextDate(reminder, path, L"Task"), c.expected) << c.stored;
    // Only the reading of the reminder is reported, once.
    expect_single_error(L"Fehler in Get_ReminderDate: Task", 13);
  }
  // A readable reminder, even the zero date itself, still counts from the reminder.
  fake::reset();
  // This text reads correctly as 0.0, the same number an unreadable one yields. Get_NextDate
  // therefore cannot tell them apart by the number and must look at the stored text: here it
  // counts from day 0 and gives 31 December 1899.
  const std::wstring zero =
      ini("DateType=day\r\nNextFromSince=true\r\nDateRemind=" + date_text(1899, 12, 30) + "\r\n");
  EXPECT_EQ(app_code::Get_NextDate(app_code::Get_ReminderDate(zero, L"Task"), zero, L"Task"),
            wdate_text(1899, 12, 31));
  EXPECT_TRUE(fake::boxes().empty());
}

// One month after 15 December 9999 falls in the year 10000, past the last valid year. The result
// is the empty text and not "0", which would mean a task without a rhythm.
TEST_F(DatesTest, NextDateBeyondTheValidYearsIsReportedAndEmpty) {
  const std::wstring path = ini("DateType=month\r\nNextFromSince=true\r\n");
  EXPECT_EQ(app_code::Get_NextDate(D(9999, 12, 15), path, L"Task"), L"");
  expect_single_error(L"Fehler in Get_NextDate: Task", 5);
}

TEST_F(DatesTest, HourlyNextDateReadsBackToTheMinute) {
  // Seconds and milliseconds are set on purpose: the sum is 17:20:45.500, but the text holds
  // minutes only and must read back as 17:20 sharp.
  fake::set_now(D(2026, 5, 13, 14, 20, 45, 500));
  const std::wstring path = ini("DateType=hour\r\nDateTypeValue=3\r\n");
  const std::wstring next = app_code::Get_NextDate(0, path, L"Task");
  EXPECT_EQ(platform::parse_date(next), D(2026, 5, 13, 17, 20));
}

// Goes through a date alone, a date with minutes and a date with seconds, then the edges: day 0, a
// date before it, and both ends of the valid years. Before day 0 the time still adds to the size
// of the number, so 29 December 1899 at 6:00 is -1 less 0.25, that is -1.25 and not -0.75.
TEST_F(DatesTest, ReminderDateIsReadInEveryFormTheProgramWrites) {
  const struct {
    std::string stored;
    double expected;
  } cases[] = {
      {date_text(2026, 5, 1), D(2026, 5, 1)},
      {date_time_text(2026, 5, 1, 17, 20), D(2026, 5, 1, 17, 20)},
      {platform::to_system(platform::format_general_date(D(2026, 5, 1, 8, 30, 15))),
       D(2026, 5, 1, 8, 30, 15)},
      {date_text(1899, 12, 30), 0.0},
      {date_time_text(1899, 12, 29, 6, 0), -1.25},
      {date_text(100, 1, 1), D(100, 1, 1)},
      {date_time_text(9999, 12, 31, 23, 59), D(9999, 12, 31, 23, 59)},
  };
  for (const auto& c : cases) {
    fake::reset();
    EXPECT_EQ(app_code::Get_ReminderDate(ini("DateRemind=" + c.stored + "\r\n"), L"Task"), c.expected)
        << c.stored;
    EXPECT_TRUE(fake::boxes().empty()) << c.stored;
  }
}

TEST_F(DatesTest, EmptyReminderIsThePresentMomentToTheSecondAndShowsNow) {
  // An empty DateRemind and a missing one must behave alike.
  for (const char* lines : {"DateType=day\r\nDateRemind=\r\n", "DateType=day\r\n"}) {
    fake::reset();
    // The 987 milliseconds must vanish from the reminder. It then lies slightly before the clock
    // but within the same minute, so no boundary is crossed and the since text is "now".
    fake::set_now(D(2026, 5, 13, 14, 20, 45, 987));
    const std::wstring path = ini(lines);
    const double reminder = app_code::Get_ReminderDate(path, L"Task");
    EXPECT_EQ(reminder, D(2026, 5, 13, 14, 20, 45)) << lines;
    EXPECT_EQ(app_code::Get_SinceDateDiff(reminder, path, L"Task"), L"now") << lines;
    EXPECT_TRUE(fake::boxes().empty());
  }
  // At exactly midnight the general form has no time, and still reads back.
  fake::set_now(D(2026, 5, 13));
  EXPECT_EQ(app_code::Get_ReminderDate(ini("DateType=day\r\n"), L"Task"), D(2026, 5, 13));
}

TEST_F(DatesTest, UnreadableReminderIsReportedAndGivesTheZeroDate) {
  // Covers plain text, a date with a stray character after it, a day that its month does not have,
  // and a bare number, which is not taken as a date serial.
  for (const char* stored : {"soon", "13.05.2026x", "2026-02-30", "0"}) {
    fake::reset();
    EXPECT_EQ(app_code::Get_ReminderDate(ini(std::string("DateRemind=") + stored + "\r\n"), L"Task"), 0.0)
        << stored;
    expect_single_error(L"Fehler in Get_ReminderDate: Task", 13);
  }
  // A 30 February in the locale's own form is no date either.
  fake::reset();
  const std::wstring feb = wdate_text(2026, 2, 28);
  std::string stored = platform::to_system(feb);
  // The year 2026 does not contain "28", so the match is the day wherever the locale puts it.
  // Turning it into 30 keeps the form valid and makes only the day impossible.
  const std::size_t at = stored.find("28");
  ASSERT_NE(at, std::string::npos);
  stored.replace(at, 2, "30");
  EXPECT_EQ(app_code::Get_ReminderDate(ini("DateRemind=" + stored + "\r\n"), L"Task"), 0.0) << stored;
  expect_single_error(L"Fehler in Get_ReminderDate: Task", 13);
}

// Boundaries count, not elapsed time: from 23:59 to 0:01 is two minutes but one midnight, hence "1
// d". The zero date lies in December 1899, so up to May 2026 it gives 127 * 12 - 7 = 1517 months.
TEST_F(DatesTest, SinceTextNamesTheLargestUnitWithABoundaryCrossed) {
  const struct {
    double reminder, now;
    std::string common;
    std::wstring expected;
  } cases[] = {
      {D(2026, 5, 12, 23, 59), D(2026, 5, 13, 0, 1), "", L"1 d"},
      {D(2026, 5, 13, 14, 20, 0), D(2026, 5, 13, 14, 20, 40), "", L"now"},
      {D(2026, 5, 13, 14, 20, 0), D(2026, 5, 13, 14, 20, 40), "NowText=jetzt\r\n", L"jetzt"},
      {D(2026, 5, 13, 14, 20, 0), D(2026, 5, 13, 14, 20, 40), "NowText=\r\n", L"now"},
      {D(2026, 5, 13, 10, 59), D(2026, 5, 13, 11, 1), "", L"1 h"},
      {D(2026, 5, 13, 10, 0, 59), D(2026, 5, 13, 10, 1, 0), "", L"1 min"},
      {D(2026, 5, 13, 10, 0), D(2026, 5, 13, 10, 59, 59), "", L"59 min"},
      {D(2026, 1, 31, 23, 59), D(2026, 2, 1, 0, 0), "", L"1 m"},
      {D(2025, 5, 31), D(2026, 5, 1), "", L"12 m"},  // eleven months elapsed, twelve crossed
      {D(2026, 5, 1, 8), D(2026, 5, 13, 7), "", L"12 d"},
      // The zero date of an unreadable reminder.
      {0.0, D(2026, 5, 13, 14, 20, 45), "", L"1517 m"},
      // A reminder still ahead crosses no boundary forwards.
      {D(2026, 6, 1), D(2026, 5, 13, 14, 20, 45), "NowText=jetzt\r\n", L"jetzt"},
      // The largest count that fits 16 bits.
      {D(100, 1, 1), D(2830, 8, 1), "", L"32767 m"},
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::set_now(c.now);
    // NowText has to go into the COMMON part of the file, because that is where it is read from
    // and not from the task.
    EXPECT_EQ(app_code::Get_SinceDateDiff(c.reminder, ini("DateType=day\r\n", c.common), L"Task"),
              c.expected)
        << std::string(c.expected.begin(), c.expected.end());
    EXPECT_TRUE(fake::boxes().empty());
  }
}

// From January 100 to September 2830 is 2730 * 12 + 8 = 32768 months, one too many. The last case
// overflows downwards: -56 months and -1694 days fit but are not positive, so the search moves on
// to hours, where -40642 is below the 16-bit minimum.
TEST_F(DatesTest, SinceCountBeyondSixteenBitsIsAnOverflow) {
  const struct {
    double reminder, now;
  } cases[] = {
      {D(100, 1, 1), D(2830, 9, 1)},                         // 32768 months
      {D(100, 1, 1), D(9999, 12, 31)},                       // far more
      {D(2031, 1, 1), D(2026, 5, 13, 14, 20, 45)},           // -1694 days, then -40k hours
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::set_now(c.now);
    EXPECT_EQ(app_code::Get_SinceDateDiff(c.reminder, ini("DateType=day\r\n"), L"Task"), L"");
    expect_single_error(L"Fehler in Get_SinceDateDiff: Task", 6);
  }
}

}  // namespace
