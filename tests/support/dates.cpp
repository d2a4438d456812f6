/*
 * Makes dates and their texts for tests. The sample generator runs three loops through one shared
 * counter, which gives neighbouring samples different times of day. The 8-bit texts are converted
 * from the wide ones, so both forms show the same date.
 */
#include "support/dates.h"

#include <cstdio>

#include "base/oledate.h"
#include "platform/encoding.h"
#include "platform/locale.h"

namespace testing_support {

double D(int y, int mo, int d, int h, int mi, int s, int ms) {
  return oledate::from_civil({y, mo, d, h, mi, s, ms});
}

std::vector<double> sample_dates(std::initializer_list<int> whole_years) {
  std::vector<double> out;
  int k = 0;
  auto with_time = [&](double day) {
    // The counter alone sets the time: the first sample gets 01:07:13.101, the 25th 01:55:25.525.
    ++k;
    // The time is set through the calendar fields, not added to the number: before 30 December
    // 1899 an OLE date is negative, yet its fraction still counts forward, so -1.25 is 06:00 on
    // the 29th.
    const oledate::CivilTime t = oledate::to_civil(day);
    return D(t.year, t.month, t.day, k % 24, (k * 7) % 60, (k * 13) % 60, (k * 101) % 1000);
  };
  for (int year : whole_years)
    for (double d = D(year, 1, 1); d <= D(year, 12, 31); d += 1) out.push_back(with_time(d));
  for (int year = 100; year <= 9999; year += 97) {
    for (int month = 1; month <= 12; ++month) {
      const double first = D(year, month, 1);
      out.push_back(with_time(first));
      // The last day is a month on and a day back: 1 February 488, 1 March, 29 February.
      if (month < 12 || year < 9999)
        out.push_back(with_time(oledate::add_days(oledate::add_months(first, 1), -1)));
    }
  }
  for (double d = D(100, 1, 1); d <= D(9999, 12, 31); d += 997) out.push_back(with_time(d));
  return out;
}

std::string narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

std::wstring wdate_text(int year, int month, int day) {
  return platform::format_short_date(oledate::from_civil({year, month, day, 0, 0, 0, 0}));
}
std::wstring wdate_time_text(int year, int month, int day, int hour, int minute) {
  const double d = oledate::from_civil({year, month, day, hour, minute, 0, 0});
  return platform::format_short_date(d) + L" " + platform::format_short_time(d);
}
std::string date_text(int year, int month, int day) {
  return platform::to_system(wdate_text(year, month, day));
}
std::string date_time_text(int year, int month, int day, int hour, int minute) {
  return platform::to_system(wdate_time_text(year, month, day, hour, minute));
}

}  // namespace testing_support
