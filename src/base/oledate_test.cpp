/*
 * Exercises the date arithmetic around the epoch of 30 December 1899, leap years, month ends and
 * both edges of the valid years. Expected dates are mostly built from calendar fields with D and
 * compared as exact doubles; this works because results pass through whole milliseconds, so one
 * moment gives one double. show turns fields into text for comparisons and failure messages.
 * failure_number turns a thrown failure into its number, so refused and accepted calls are checked
 * by the same kind of comparison.
 */
#include "base/oledate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/failure.h"

namespace {

using oledate::CivilTime;

// Fields left out are zero, so D(2026, 5, 13) is midnight. Fields that name no moment make
// from_civil throw, so a mistyped date in a table fails the test instead of being compared.
double D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return oledate::from_civil({y, mo, d, h, mi, s, ms});
}

// Leading zeros keep the fields at fixed width: year 100 prints as 0100. Refused fields, such as
// year 10000 or millisecond 1000, are printed too and still fit the buffer.
std::string show(const CivilTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

// The error number of a failure thrown by f, or 0 when f does not fail.
template <class F>
int failure_number(F&& f) {
  // Only Failure is caught, so an exception of another type escapes and fails the test. Zero can
  // mean success because none of the program's error numbers is 0.
  try {
    f();
  } catch (const globals::Failure& e) {
    return e.number();
  }
  return 0;
}

TEST(OleDate, KnownDatesConvertBothWays) {
  struct Case {
    double date;
    const char* civil;
  } cases[] = {
      {0.0, "1899-12-30 00:00:00.000"},
      {1.0, "1899-12-31 00:00:00.000"},
      {2.0, "1900-01-01 00:00:00.000"},
      {60.0, "1900-02-28 00:00:00.000"},   // 1900 is no leap year
      {61.0, "1900-03-01 00:00:00.000"},
      {36526.0, "2000-01-01 00:00:00.000"},
      {36585.0, "2000-02-29 00:00:00.000"},  // 2000 is one
      {45000.5, "2023-03-15 12:00:00.000"},
      {2958465.0, "9999-12-31 00:00:00.000"},
      {-657434.0, "0100-01-01 00:00:00.000"},
      // Before the epoch the fraction still counts forward from midnight.
      {-1.0, "1899-12-29 00:00:00.000"},
      {-1.25, "1899-12-29 06:00:00.000"},
      {-2.75, "1899-12-28 18:00:00.000"},
      {-657434.5, "0100-01-01 12:00:00.000"},
  };
  for (const Case& c : cases) {
    const CivilTime t = oledate::to_civil(c.date);
    EXPECT_EQ(show(t), c.civil) << c.date;
    // The way back must give the very same double. The fractions in the table are halves and
    // quarters, exact in binary; -0.5 is tested apart because it comes back as 0.5.
    EXPECT_EQ(oledate::from_civil(t), c.date) << c.civil;
  }
  // The last millisecond of the valid years.
  EXPECT_EQ(show(oledate::to_civil(D(9999, 12, 31, 23, 59, 59, 999))), "9999-12-31 23:59:59.999");
  // -0.5 and 0.5 name the same moment; the conversion gives the positive spelling.
  EXPECT_EQ(show(oledate::to_civil(-0.5)), "1899-12-30 12:00:00.000");
  EXPECT_EQ(D(1899, 12, 30, 12), 0.5);
}

TEST(OleDate, EveryMillisecondFieldRoundTripsAcrossTheRange) {
  // A stride through all valid years that hits every month and day and many times of day.
  const double first = D(100, 1, 1), last = D(9999, 12, 31, 23, 59, 59, 999);
  int checked = 0;
  // A step of 8/7 day visits seven days out of eight, about 3.16 million in all, which the count
  // after the loop confirms.
  for (double day = first; day <= last; day += 1.0 + 1.0 / 7) {
    // trunc, not floor, finds the day before the epoch: -1.25 becomes -1, still 29 December, where
    // floor would give the 28th. The time of day comes from the counter instead: 25 gives
    // 01:55:25.925.
    const double whole = std::trunc(day);
    const double d = D(oledate::to_civil(whole).year, oledate::to_civil(whole).month,
                       oledate::to_civil(whole).day, checked % 24, (checked * 7) % 60,
                       (checked * 13) % 60, (checked * 37) % 1000);
    const CivilTime t = oledate::to_civil(d);
    // ASSERT stops at the first mismatch, where EXPECT could report millions of them.
    ASSERT_EQ(oledate::from_civil(t), d) << show(t);
    // A conversion that lost a field in both directions would still round-trip, so the hour and
    // the millisecond are also compared with what went in.
    ASSERT_EQ(t.hour, checked % 24);
    ASSERT_EQ(t.millisecond, (checked * 37) % 1000);
    ++checked;
  }
  EXPECT_GT(checked, 3000000);
}

TEST(OleDate, WeekdayCountsFromMondayAcrossTheValidYears) {
  struct Case {
    int year, month, day, weekday;
  };
  // Monday is 0, so Wednesday, 13 May 2026, gives 2. The January and February rows cover the
  // branch that counts those months with the year before.
  for (const Case& c : {Case{2026, 5, 13, 2}, Case{1899, 12, 30, 5}, Case{1600, 2, 29, 1},
                        Case{100, 1, 1, 4}, Case{2000, 3, 1, 2}, Case{9999, 12, 31, 4}})
    EXPECT_EQ(oledate::weekday_from_monday(c.year, c.month, c.day), c.weekday)
        << c.year << "-" << c.month << "-" << c.day;
}

TEST(OleDate, RefusesFieldsThatNameNoMomentAndDatesOutsideTheYears) {
  // Each row breaks a single rule and is otherwise valid, so its refusal points to that rule. Time
  // fields left out are 0.
  const CivilTime bad[] = {
      {2023, 2, 29},         {1900, 2, 29},        {2026, 4, 31},  {2026, 13, 1},
      {2026, 0, 1},          {2026, 1, 0},         {99, 12, 31},   {10000, 1, 1},
      {2026, 1, 1, 24},      {2026, 1, 1, 0, 60},  {2026, 1, 1, 0, 0, 60},
      {2026, 1, 1, 0, 0, 0, 1000},
  };
  for (const CivilTime& t : bad) EXPECT_EQ(failure_number([&] { oledate::from_civil(t); }), 5) << show(t);
  // The other side of the century rule: 2000 and 2400 are divisible by 400 and have a 29 February,
  // unlike 1900 above.
  EXPECT_EQ(failure_number([] { D(2000, 2, 29); }), 0);
  EXPECT_EQ(failure_number([] { D(2400, 2, 29); }), 0);

  // The first two lie one day beyond either edge. The huge values must be refused before they are
  // converted to an integer, and NaN needs a check of its own because its comparisons with the
  // bounds are all false.
  const double outside[] = {-657435.0, 2958466.0, 1e300, -1e300,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  for (double d : outside) EXPECT_EQ(failure_number([&] { oledate::to_civil(d); }), 5) << d;
}

// Months are added on a running index and the day is cut afterwards: January 2026 is 2026 * 12 + 0
// = 24312, plus 1 is 24313, or February 2026, where day 31 becomes 28. The time of day is carried
// over unchanged.
TEST(OleDate, AddingMonthsKeepsTheDayOrTakesTheLastOfAShorterMonth) {
  struct Case {
    double from;
    long long months;
    double to;
  } cases[] = {
      {D(2026, 1, 31, 10), 1, D(2026, 2, 28, 10)},
      {D(2024, 1, 31, 10), 1, D(2024, 2, 29, 10)},
      {D(1900, 1, 31), 1, D(1900, 2, 28)},
      {D(2000, 1, 31), 1, D(2000, 2, 29)},
      {D(2026, 3, 31), -1, D(2026, 2, 28)},
      {D(2026, 5, 31, 23, 59, 59), 1, D(2026, 6, 30, 23, 59, 59)},
      {D(2025, 11, 30), 3, D(2026, 2, 28)},
      {D(2025, 12, 15, 8, 30), 1, D(2026, 1, 15, 8, 30)},
      {D(2026, 1, 15), -1, D(2025, 12, 15)},
      {D(2024, 2, 29), 12, D(2025, 2, 28)},
      {D(2024, 2, 29), 48, D(2028, 2, 29)},
      {D(2026, 5, 13), 0, D(2026, 5, 13)},
      {D(2026, 5, 13), 12 * 100, D(2126, 5, 13)},
      // Before the epoch, where the time is the fraction's absolute value.
      {D(1899, 12, 29, 6), 1, D(1900, 1, 29, 6)},
      {D(1900, 1, 31, 18), -1, D(1899, 12, 31, 18)},
      {D(1899, 11, 30, 6), 1, D(1899, 12, 30, 6)},
      // The ends of the valid years.
      {D(9999, 11, 30, 12), 1, D(9999, 12, 30, 12)},
      {D(100, 2, 15), -1, D(100, 1, 15)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oledate::add_months(c.from, c.months), c.to)
        << show(oledate::to_civil(c.from)) << " + " << c.months << " months gives "
        << show(oledate::to_civil(oledate::add_months(c.from, c.months)));
  }
  // Both sides of the rows above are built by the same code, so a wrong sign of the fraction could
  // cancel out. These two lines fix the raw numbers: -1 - 0.25 and 0 + 0.25.
  EXPECT_EQ(D(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(D(1899, 12, 30, 6), 0.25);
}

TEST(OleDate, AddingHoursAndDaysIsExactAcrossTheEpoch) {
  // Plain addition would give -0.25, the same moment but another double, so the comparison also
  // demands the positive spelling.
  EXPECT_EQ(oledate::add_days(D(1899, 12, 29, 6), 1), D(1899, 12, 30, 6));  // -1.25 -> 0.25
  EXPECT_EQ(oledate::add_days(D(1899, 12, 30, 6), -1), -1.25);
  // Adding 0.5 to the raw -1.75 would give -1.25, which is 06:00 of the same day; the sum has to
  // be made in linear milliseconds.
  EXPECT_EQ(oledate::add_hours(D(1899, 12, 29, 18), 12), 0.25);              // -1.75 -> 0.25
  EXPECT_EQ(oledate::add_hours(D(1899, 12, 30, 6), -12), -1.75);
  EXPECT_EQ(oledate::add_hours(D(2025, 12, 31, 23), 2), D(2026, 1, 1, 1));
  EXPECT_EQ(oledate::add_days(D(2024, 2, 28, 14, 20, 45), 1), D(2024, 2, 29, 14, 20, 45));
  EXPECT_EQ(oledate::add_days(D(2026, 5, 13, 14, 20, 45), 14), D(2026, 5, 27, 14, 20, 45));
  EXPECT_EQ(oledate::add_hours(D(2026, 5, 13, 14, 20, 45), 3), D(2026, 5, 13, 17, 20, 45));
  // 32767, the largest count ToInt16 lets through, is 1365 days and 7 hours.
  EXPECT_EQ(oledate::add_hours(D(2026, 5, 13, 14, 20, 45), 32767), D(2030, 2, 6, 21, 20, 45));

  // One hour at a time for ten years lands exactly where ten years of days do: no drift.
  double stepped = D(2026, 5, 13, 14, 20, 45, 123);
  // An hour is 1/24 day, which a double cannot hold exactly. Each call rounds to whole
  // milliseconds before adding, so the error never builds up over the 87672 steps.
  for (int i = 0; i < 24 * 3653; ++i) stepped = oledate::add_hours(stepped, 1);
  EXPECT_EQ(stepped, oledate::add_days(D(2026, 5, 13, 14, 20, 45, 123), 3653));
  EXPECT_EQ(show(oledate::to_civil(stepped)), "2036-05-13 14:20:45.123");
}

TEST(OleDate, ArithmeticLeavingTheValidYearsFails) {
  // last_day is one hour short of year 10000, and first_day one hour past the earliest valid
  // moment. So one hour forward already fails, while one hour back is still allowed and two are
  // not.
  const double last_day = D(9999, 12, 31, 23), first_day = D(100, 1, 1, 1);
  EXPECT_EQ(failure_number([&] { oledate::add_days(last_day, 1); }), 5);
  EXPECT_EQ(failure_number([&] { oledate::add_hours(last_day, 1); }), 5);
  EXPECT_EQ(failure_number([&] { oledate::add_months(D(9999, 12, 1), 1); }), 5);
  EXPECT_EQ(failure_number([&] { oledate::add_days(first_day, -1); }), 5);
  EXPECT_EQ(failure_number([&] { oledate::add_hours(first_day, -2); }), 5);
  EXPECT_EQ(failure_number([&] { oledate::add_months(D(100, 1, 31), -1); }), 5);
  // Counts so large that a careless multiplication would overflow.
  EXPECT_EQ(failure_number([] { oledate::add_hours(0, 1LL << 62); }), 5);
  // Date 0 is valid in itself, so only the count can cause the failure; add_units checks it before
  // multiplying. add_months has its own bound of 12 * 10000 = 120000 months.
  EXPECT_EQ(failure_number([] { oledate::add_days(0, -(1LL << 62)); }), 5);
  EXPECT_EQ(failure_number([] { oledate::add_months(0, 1LL << 62); }), 5);
  // Still inside: the last hour and the first one.
  EXPECT_EQ(failure_number([&] { oledate::add_hours(last_day, 0); }), 0);
  EXPECT_EQ(failure_number([&] { oledate::add_hours(first_day, -1); }), 0);
}

// The order is strict: equal moments give false either way round.
TEST(OleDate, MomentsOrderInTimeOnBothSidesOfTheEpoch) {
  const struct {
    double a, b;
    bool earlier;  // a before b
  } cases[] = {
      {D(1899, 6, 1, 6), D(1899, 6, 1, 18), true},   // the later time is the more negative number
      {D(1899, 6, 1, 18), D(1899, 6, 1, 6), false},
      {D(1899, 6, 1, 12), D(1899, 6, 1, 12), false},
      {D(1899, 5, 31, 23, 59), D(1899, 6, 1, 0, 1), true},
      {D(1899, 12, 29, 18), D(1899, 12, 30, 6), true},  // across the epoch
      {D(1899, 12, 30, 6), D(1899, 12, 29, 18), false},
      {D(1601, 1, 1, 0, 0, 0, 1), D(1601, 1, 1), false},
      {D(2026, 5, 13, 6), D(2026, 5, 13, 18), true},
      {D(2026, 5, 13, 18), D(2026, 5, 13, 6), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oledate::earlier(c.a, c.b), c.earlier) << show(oledate::to_civil(c.a)) << " / "
                                                     << show(oledate::to_civil(c.b));
  }
  // -1.25 and -1.75: 29 December 1899 at 06:00 and at 18:00.
  EXPECT_TRUE(oledate::earlier(-1.25, -1.75));
  // A bare comparison with NaN would quietly be false; converting to milliseconds first makes it a
  // failure.
  EXPECT_THROW(oledate::earlier(std::nan(""), 0), globals::Failure);
}

// Each count subtracts unit numbers, not durations: 10:59 to 11:01 goes from hour 10 to hour 11
// and gives 1. From 1 January to 31 January 23:59 there are 30 midnights, 30 * 24 + 23 = 743 hours
// and 743 * 60 + 59 = 44639 minutes.
TEST(OleDate, CountsBoundariesCrossedNotUnitsElapsed) {
  struct Case {
    double a, b;
    long long months, days, hours, minutes;
  } cases[] = {
      // 23:59 yesterday to 00:01 today: one midnight, one hour boundary, two minutes.
      {D(2026, 5, 12, 23, 59), D(2026, 5, 13, 0, 1), 0, 1, 1, 2},
      {D(2026, 5, 13, 10, 59), D(2026, 5, 13, 11, 1), 0, 0, 1, 2},
      {D(2026, 5, 13, 10, 0, 59), D(2026, 5, 13, 10, 1, 0), 0, 0, 0, 1},
      {D(2026, 5, 13, 10, 0, 5), D(2026, 5, 13, 10, 0, 45), 0, 0, 0, 0},
      {D(2026, 1, 31), D(2026, 2, 1), 1, 1, 24, 1440},
      {D(2026, 1, 1), D(2026, 1, 31, 23, 59), 0, 30, 743, 44639},
      {D(2025, 12, 31, 23), D(2026, 1, 1, 1), 1, 1, 2, 120},
      {D(2024, 2, 28), D(2024, 3, 1), 1, 2, 48, 2880},
      // Backwards the counts are negative.
      {D(2026, 5, 13, 0, 1), D(2026, 5, 12, 23, 59), 0, -1, -1, -2},
      {D(2026, 2, 1), D(2025, 11, 30), -3, -63, -1512, -90720},
      // Around the epoch, where the integer part alone gives the wrong day.
      {D(1899, 12, 29, 18), D(1899, 12, 30, 6), 0, 1, 12, 720},
      {D(1899, 12, 28, 23, 30), D(1899, 12, 29, 0, 30), 0, 1, 1, 60},
      {0.0, D(2026, 5, 13), 1517, 46155, 46155LL * 24, 46155LL * 1440},
      {D(100, 1, 1), D(9999, 12, 31, 23, 59), 9899 * 12 + 11, 3615899, 3615899LL * 24 + 23,
       (3615899LL * 24 + 23) * 60 + 59},
  };
  for (const Case& c : cases) {
    const std::string where = show(oledate::to_civil(c.a)) + " -> " + show(oledate::to_civil(c.b));
    EXPECT_EQ(oledate::months_between(c.a, c.b), c.months) << where;
    // Needs division that rounds down: 29 December 1899 18:00 is -6 hours from the epoch and
    // belongs to day -1. Truncation would put it on day 0, together with 30 December 06:00, and
    // count no midnight.
    EXPECT_EQ(oledate::days_between(c.a, c.b), c.days) << where;
    EXPECT_EQ(oledate::hours_between(c.a, c.b), c.hours) << where;
    EXPECT_EQ(oledate::minutes_between(c.a, c.b), c.minutes) << where;
  }
}

}  // namespace
