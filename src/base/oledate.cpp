#include "base/oledate.h"

#include <cmath>
#include <string>

#include "base/failure.h"

namespace oledate {
namespace {

// All arithmetic runs on one linear count of milliseconds since 30 December 1899 00:00, so
// that adding and counting never drift the way sums of fractional days do. Only the edges
// of this module touch the floating-point date.
constexpr long long kMsPerSecond = 1000;
constexpr long long kMsPerMinute = 60 * kMsPerSecond;
constexpr long long kMsPerHour = 60 * kMsPerMinute;
constexpr long long kMsPerDay = 24 * kMsPerHour;

// Day number of a proleptic Gregorian date counted from 1 January 1970 (H. Hinnant's
// days_from_civil); exact for every year we allow.
constexpr long long days_from_civil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct YMD {
  long long year;
  int month;
  int day;
};

constexpr YMD civil_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr long long kEpochDays = days_from_civil(1899, 12, 30);
// The first and the last millisecond of the valid years.
constexpr long long kMinMs = (days_from_civil(kMinYear, 1, 1) - kEpochDays) * kMsPerDay;
constexpr long long kMaxMs = (days_from_civil(kMaxYear + 1, 1, 1) - kEpochDays) * kMsPerDay - 1;

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(kEpochDays == -25569);

[[noreturn]] void out_of_range() {
  throw globals::Failure(globals::kErrInvalidCall,
                         L"Invalid procedure call or argument (date outside the years 100 to 9999)");
}

void check_range(long long ms) {
  if (ms < kMinMs || ms > kMaxMs) out_of_range();
}

long long floor_div(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int days_in_month(long long year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

// Date -> linear milliseconds. The integer part is the day; the fraction is the time of day
// counted forward from that day's midnight even before the epoch, so -1.25 is 29 December
// 1899 06:00 and not 28 December 18:00.
long long to_ms(double date) {
  if (!std::isfinite(date)) out_of_range();
  // Far outside the valid range already: refuse before any integer conversion can overflow.
  if (date < -700000.0 || date > 3000000.0) out_of_range();
  const double whole = std::trunc(date);
  const long long day = static_cast<long long>(whole);
  // Rounded half away from zero as llround does, spelled out so that a silent run need
  // not load the maths library for this one function: t - n is exact for t >= 0.
  const double t = std::fabs(date - whole) * static_cast<double>(kMsPerDay);
  long long time = static_cast<long long>(t);
  if (t - static_cast<double>(time) >= 0.5) ++time;
  const long long ms = day * kMsPerDay + time;
  check_range(ms);
  return ms;
}

// Linear milliseconds -> date, the inverse of to_ms.
double from_ms(long long ms) {
  check_range(ms);
  const long long day = floor_div(ms, kMsPerDay);
  const long long time = ms - day * kMsPerDay;
  const double fraction = static_cast<double>(time) / static_cast<double>(kMsPerDay);
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

CivilTime civil_from_ms(long long ms) {
  const long long day = floor_div(ms, kMsPerDay);
  long long time = ms - day * kMsPerDay;
  const YMD ymd = civil_from_days(day + kEpochDays);
  CivilTime t;
  t.year = static_cast<int>(ymd.year);
  t.month = ymd.month;
  t.day = ymd.day;
  t.hour = static_cast<int>(time / kMsPerHour);
  time %= kMsPerHour;
  t.minute = static_cast<int>(time / kMsPerMinute);
  time %= kMsPerMinute;
  t.second = static_cast<int>(time / kMsPerSecond);
  t.millisecond = static_cast<int>(time % kMsPerSecond);
  return t;
}

}  // namespace

CivilTime to_civil(double date) { return civil_from_ms(to_ms(date)); }

double from_civil(const CivilTime& t) {
  if (t.year < kMinYear || t.year > kMaxYear) out_of_range();
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 59 || t.millisecond < 0 || t.millisecond > 999)
    throw globals::Failure(globals::kErrInvalidCall,
                           L"Invalid procedure call or argument (no such date or time)");
  const long long day = days_from_civil(t.year, t.month, t.day) - kEpochDays;
  return from_ms(day * kMsPerDay + t.hour * kMsPerHour + t.minute * kMsPerMinute +
                 t.second * kMsPerSecond + t.millisecond);
}

bool earlier(double a, double b) { return to_ms(a) < to_ms(b); }

namespace {

// Adds count units of unit_ms, refusing counts that could overflow long before the sum is
// checked against the valid years (the whole range is about 3.1e11 seconds wide).
double add_units(double date, long long count, long long unit_ms) {
  const long long base = to_ms(date);
  const long long limit = (kMaxMs - kMinMs) / unit_ms + 1;
  if (count > limit || count < -limit) out_of_range();
  return from_ms(base + count * unit_ms);
}

}  // namespace

double add_hours(double date, long long hours) { return add_units(date, hours, kMsPerHour); }

double add_days(double date, long long days) { return add_units(date, days, kMsPerDay); }

double add_months(double date, long long months) {
  const long long ms = to_ms(date);
  const long long day = floor_div(ms, kMsPerDay);
  const long long time = ms - day * kMsPerDay;
  const YMD ymd = civil_from_days(day + kEpochDays);
  if (months > 12LL * (kMaxYear + 1) || months < -12LL * (kMaxYear + 1)) out_of_range();
  const long long index = ymd.year * 12 + (ymd.month - 1) + months;
  const long long year = floor_div(index, 12);
  const int month = static_cast<int>(index - year * 12) + 1;
  if (year < kMinYear || year > kMaxYear) out_of_range();
  const int dom = ymd.day < days_in_month(year, month) ? ymd.day : days_in_month(year, month);
  return from_ms((days_from_civil(year, month, dom) - kEpochDays) * kMsPerDay + time);
}

long long months_between(double a, double b) {
  const CivilTime ca = to_civil(a), cb = to_civil(b);
  return (static_cast<long long>(cb.year) - ca.year) * 12 + (cb.month - ca.month);
}

long long days_between(double a, double b) {
  return floor_div(to_ms(b), kMsPerDay) - floor_div(to_ms(a), kMsPerDay);
}

long long hours_between(double a, double b) {
  return floor_div(to_ms(b), kMsPerHour) - floor_div(to_ms(a), kMsPerHour);
}

long long minutes_between(double a, double b) {
  return floor_div(to_ms(b), kMsPerMinute) - floor_div(to_ms(a), kMsPerMinute);
}

int weekday_from_monday(int y, int m, int d) {
  static constexpr int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  const int sunday_based = (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
  return (sunday_based + 6) % 7;
}

}  // namespace oledate
