// Ground floor: the OLE Automation date value and its calendar arithmetic; no clock, no locale.
//
// The OLE Automation date: days since 30 December 1899 00:00 as a double, the fraction being
// the time of day, in local wall-clock time. Before the epoch the fraction still counts
// forward from midnight (-1.25 is 29 December 1899, 06:00). Valid years are 100 to 9999.
//
// Calendar conversion and the rhythm arithmetic of the scheduler: adding hours, days and
// calendar months, and counting the boundaries (months, midnights, hours, minutes) crossed
// between two dates.
#pragma once

#include <cstdint>

namespace oledate {

struct CivilTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

inline constexpr int kMinYear = 100;
inline constexpr int kMaxYear = 9999;

// Splits a date into its calendar fields, rounded to the nearest millisecond.
// Throws globals::Failure (5) for a date outside the valid years or not a number.
CivilTime to_civil(double date);

// Builds a date from calendar fields. Throws globals::Failure (5) for fields that name no
// real moment (month 13, 30 February, 24:00) or a year outside 100..9999.
double from_civil(const CivilTime& t);

// True when a is an earlier moment than b. Dates do not order as numbers before the epoch,
// where a later time of the same day is a more negative number (-1.75, 29 December 1899
// 18:00, comes after -1.25, 06:00). Throws globals::Failure (5) outside the valid years.
bool earlier(double a, double b);

// The day of the week of a calendar date, Monday = 0 .. Sunday = 6 (proleptic Gregorian).
int weekday_from_monday(int year, int month, int day);

// Rhythm arithmetic; each throws globals::Failure (5) when the result leaves the valid years.
double add_hours(double date, long long hours);
double add_days(double date, long long days);
// Same day of the month; the last day of the target month when that month is shorter.
double add_months(double date, long long months);

// Boundaries crossed going from a to b; negative when b lies before a.
long long months_between(double a, double b);   // (year b - year a) * 12 + (month b - month a)
long long days_between(double a, double b);     // midnights crossed
long long hours_between(double a, double b);    // full-hour boundaries crossed
long long minutes_between(double a, double b);  // full-minute boundaries crossed

}  // namespace oledate
