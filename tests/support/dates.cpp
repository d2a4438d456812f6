#include "support/dates.h"

#include <cstdio>

#include "base/oledate.h"
#include "platform/encoding.h"
#include "platform/locale.h"

namespace testing_support {

double D(int y, int mo, int d, int h, int mi, int s, int ms) {
  return oledate::from_civil({y, mo, d, h, mi, s, ms});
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
