/*
 * Feeds small settings files to app_code::Check_all_Sections and checks three results together:
 * the returned list of due tasks, the flag, and the message boxes that the fakes record instead of
 * showing. Each name in the list is closed by a NUL, so the expected lists are sized string
 * literals. The clock is faked as well, which makes it fixed in advance which reminders lie in the
 * past. Recorded boxes pile up until fake::reset(), so a loop that counts boxes per case has to
 * reset first.
 */
#include "scheduling/scan.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/box.h"
#include "support/dates.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using namespace std::string_literals;
using testing_support::date_text;

class ScanTest : public testing_support::TempDirTest {
 protected:
  // The flag goes through by reference, so the value the test gives it beforehand is what the scan
  // starts from.
  std::wstring scan(const std::string& ini, bool& flag) { return app_code::Check_all_Sections(write_ini(ini), flag); }
};

// A is due since 1 May and E since 14:20:00, 45 seconds before the clock. C waits for 1 June, B
// has the type none, and D has no reminder at all, which counts as due.
TEST_F(ScanTest, CollectsDueTasksInFileOrderAndSkipsCommon) {
  // The fake clock stands at 2026-05-13 14:20:45.
  const std::string ini = "[COMMON]\nDateType=day\n[A]\nDateType=day\nDateRemind=" +
                          date_text(2026, 5, 1) + "\n[B]\nDateType=none\n[C]\nDateType=week\nDateRemind=" +
                          date_text(2026, 6, 1) + "\n[D]\nDateType=month\n[E]\nDateType=hour\nDateRemind=" +
                          testing_support::date_time_text(2026, 5, 13, 14, 20) + "\n";
  bool flag = false;
  // The s suffix keeps the inner NULs: the expected text has six characters, whereas a plain
  // literal would be compared just up to the first NUL, as "A".
  EXPECT_EQ(scan(ini, flag), L"A\0D\0E\0"s);
  EXPECT_FALSE(flag);
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(ScanTest, NoSectionsOrOnlyCommonMeansNothingDue) {
  for (const char* ini : {"", "; only a comment\n", "[COMMON]\nNowText=jetzt\n"}) {
    bool flag = false;
    EXPECT_EQ(scan(ini, flag), L"") << ini;
    EXPECT_FALSE(flag);
  }
  EXPECT_TRUE(fake::boxes().empty());
}

// The lower-case "common" is taken as a task, because the shared section is recognized by its
// exact spelling, so its lack of a DateType is reported. An empty DateType counts like a missing
// one. The scan goes on after a report: Ok still gets into the list, and Two is reported after it.
TEST_F(ScanTest, EveryMissingDateTypeIsReportedAndSetsTheFlag) {
  bool flag = false;
  EXPECT_EQ(scan("[common]\nTaskText=x\n[Ok]\nDateType=day\n[Two]\nDateType=\n", flag), L"Ok\0"s);
  EXPECT_TRUE(flag);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[0].prompt, L"Missing entries for section 'common':\r\n\r\n- DateType\r\n");
  EXPECT_EQ(fake::boxes()[1].prompt, L"Missing entries for section 'Two':\r\n\r\n- DateType\r\n");
  for (const auto& box : fake::boxes()) {
    EXPECT_EQ(box.title, L"Check_all_Sections_Duties");
    EXPECT_EQ(box.style, globals::kStyleError);
    EXPECT_TRUE(box.beeped);
  }
}

// A scan that finds nothing missing leaves a true flag true. The caller therefore has to set it to
// false before the call if it wants to learn about this scan alone.
TEST_F(ScanTest, FlagIsNeverClearedByTheScan) {
  bool flag = true;
  scan("[A]\nDateType=day\n", flag);
  EXPECT_TRUE(flag);
}

TEST_F(ScanTest, IllegalDateTypeIsReportedButTheTaskStaysIn) {
  struct Case {
    const char* date_type;
    // The words are matched with their case, so "Hour" and "Day" are reported. "day week" goes
    // unreported: framed by blanks it is a stretch of kLegalDateTypes.
    bool reported;
  } cases[] = {{"Hour", true}, {"Day", true}, {"daily", true}, {"day week", false}, {"once", false}};
  for (const auto& c : cases) {
    // Without the reset the boxes of earlier cases would still be counted, and the expected 1 or 0
    // would hold for the first case alone.
    fake::reset();
    bool flag = false;
    EXPECT_EQ(scan("[T]\nDateType="s + c.date_type + "\n", flag), L"T\0"s) << c.date_type;
    EXPECT_FALSE(flag);
    ASSERT_EQ(fake::boxes().size(), c.reported ? 1u : 0u) << c.date_type;
    if (c.reported) {
      std::wstring dt(c.date_type, c.date_type + std::char_traits<char>::length(c.date_type));
      EXPECT_EQ(fake::boxes()[0].prompt, L"Illegal DateType-value '" + dt + L"' in section 'T' !");
      EXPECT_EQ(fake::boxes()[0].title, L"Check_all_Sections_Duties");
      EXPECT_TRUE(fake::boxes()[0].beeped);
    }
  }
}

TEST_F(ScanTest, UnreadableReminderIsReportedAndTheTaskCountsAsDue) {
  bool flag = false;
  EXPECT_EQ(scan("[Backup]\nDateType=day\nDateRemind=someday\n", flag), L"Backup\0"s);
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Fehler in Get_ReminderDate: Backup");
  // Eleven characters reach just past the number: the carriage return shows that it ends after 13.
  // The error text behind it is left open.
  EXPECT_EQ(fake::boxes()[0].prompt.substr(0, 11), L"Fehler: 13\r");
}

// Noon on 1 June 1899 is -212.5, 06:00 is -212.25 and 18:00 is -212.75. Comparing the plain
// numbers would make Evening due and Morning not, the reverse of the order in time.
TEST_F(ScanTest, ReminderIsDueInTimeOrderWithAClockBefore1900) {
  // Before 30 December 1899 a later time of the same day is a more negative date number.
  fake::set_now(1899, 6, 1, 12, 0, 0);
  bool flag = false;
  EXPECT_EQ(scan("[Morning]\nDateType=hour\nDateRemind=" + testing_support::date_time_text(1899, 6, 1, 6, 0) +
                     "\n[Evening]\nDateType=hour\nDateRemind=" +
                     testing_support::date_time_text(1899, 6, 1, 18, 0) + "\n[Yesterday]\nDateType=day\nDateRemind=" +
                     date_text(1899, 5, 31) + "\n",
                 flag),
            L"Morning\0Yesterday\0"s);
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(ScanTest, EmptyReminderIsDueAlthoughTheClockMovesOnBetweenReadings) {
  // Each reading of the clock is 2 ms later than the one before; the first one falls just
  // before a second boundary, so "now" and a present moment cut to seconds straddle it.
  const struct {
    // Starting at 14:20:45.999, the second reading is 14:20:46.001, which cut to seconds is
    // 14:20:46. That is later than the first reading, so an empty reminder replaced by it would
    // look like one still to come.
    double start;
    double step_ms;
  } clocks[] = {
      {testing_support::D(2026, 5, 13, 14, 20, 45, 999), 2},
      {testing_support::D(2026, 5, 13, 23, 59, 59, 999), 2},  // and a day boundary
      {testing_support::D(2026, 5, 13, 14, 20, 45, 0), 0},    // a clock that stands still
  };
  for (const auto& c : clocks) {
    fake::reset();
    fake::set_now(c.start);
    fake::set_clock_step(c.step_ms);
    bool flag = false;
    EXPECT_EQ(scan("[Empty]\nDateType=day\nDateRemind=\n[Missing]\nDateType=hour\n"
                   "[Blank]\nDateType=once\nDateRemind=   \n", flag),
              L"Empty\0Missing\0Blank\0"s)
        << c.start;
    EXPECT_TRUE(fake::boxes().empty());
  }
}

// Both tasks lack TaskCommand and ReferenceFile, but Virus is not due before 2027 and causes no
// box. Due causes two and is dropped from the list, yet the flag stays false.
TEST_F(ScanTest, AntivirusChecksRunOnlyForDueTasks) {
  bool flag = false;
  const std::string ini = "[Virus]\nDateType=day\nTaskType=antivirus\nDateRemind=" + date_text(2027, 1, 1) +
                          "\n[Due]\nDateType=day\nTaskType=antivirus\n";
  EXPECT_EQ(scan(ini, flag), L"");
  ASSERT_EQ(fake::boxes().size(), 2u);  // both about the due one
  EXPECT_EQ(fake::boxes()[0].prompt, L"Due: TaskCommand must be given !");
  EXPECT_EQ(fake::boxes()[1].prompt, L"Due: ReferenceFile must be given !");
  EXPECT_FALSE(flag);
}

// The 150 names with their NULs need 140 + 1350 + 800 = 2290 characters, more than the 2000 of the
// buffer. The names before the cut are complete, but none of them is returned.
TEST_F(ScanTest, SectionListCutByItsBufferFailsTheWalk) {
  std::string ini;
  for (int i = 0; i < 150; ++i) ini += "[Task number " + std::to_string(i) + "]\nDateType=day\n";
  bool flag = false;
  EXPECT_EQ(scan(ini, flag), L"");
  ASSERT_FALSE(fake::boxes().empty());
  EXPECT_EQ(fake::boxes().back().title, L"Fehler in Check_all_Sections");
}

TEST_F(ScanTest, SectionListLimitLiesAt1998CharactersWhereverTheCutFalls) {
  // COMMON and tasks named like Task-0000: each name takes its length and a NUL. 199 tasks
  // fit (1997 characters); with 200 the cut leaves a single character of the 200th name.
  char name[16];
  // COMMON takes 7 characters and each task 10, so 199 tasks make 7 + 1990 = 1997. From 200 on the
  // list stops at 1998, however many names follow.
  for (const int tasks : {199, 200, 201, 250}) {
    fake::reset();
    std::string ini = "[COMMON]\n";
    for (int i = 0; i < tasks; ++i) {
      std::snprintf(name, sizeof name, "Task-%04d", i);
      // With the type none no task is due, so the result is empty on both sides of the limit and
      // the boxes alone tell a complete list from a cut one.
      ini += "[" + std::string(name) + "]\nDateType=none\n";
    }
    bool flag = false;
    EXPECT_EQ(scan(ini, flag), L"") << tasks;
    if (tasks <= 199) {
      EXPECT_TRUE(fake::boxes().empty()) << tasks;
    } else {
      ASSERT_EQ(fake::boxes().size(), 1u) << tasks;
      EXPECT_EQ(fake::boxes()[0].title, L"Fehler in Check_all_Sections") << tasks;
      EXPECT_EQ(fake::boxes()[0].prompt,
                L"Fehler: 5\r\n\r\nThe list of sections is incomplete (too many or too long names).")
          << tasks;
    }
  }
}

}  // namespace
