#include "support/dates.h"

#include "helpers/oledate.h"
#include "platform/encoding.h"
#include "platform/locale.h"

namespace testing_support {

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
