// The system clock on Linux: the local wall-clock time, as the user's desktop shows it.
#include "platform/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "helpers/oledate.h"
#include "run/errors.h"

namespace platform {

double now() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
    const std::string why = std::strerror(errno);
    throw globals::Failure(globals::kErrInvalidCall, std::wstring(why.begin(), why.end()));
  }
  std::tm local{};
  if (!localtime_r(&ts.tv_sec, &local))
    throw globals::Failure(globals::kErrInvalidCall, L"The local time is not known");
  oledate::CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second shows as the last second of its minute.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return oledate::from_civil(t);
}

}  // namespace platform
