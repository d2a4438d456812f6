// Linux only: a moment of the system clock as a local OLE date, shared by the clock and the
// file times.
#pragma once

#include <cerrno>
#include <ctime>

#include "base/failure.h"
#include "base/oledate.h"
#include "platform/encoding.h"

namespace platform {

// The local civil time of a whole second of the system clock.
inline oledate::CivilTime local_civil_time(std::time_t seconds) {
  std::tm local{};
  if (!localtime_r(&seconds, &local)) {
    throw globals::Failure(globals::kErrInvalidCall, system_error_text(errno));
  }
  oledate::CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second has no place in an OLE date: it shows as the last second of its minute.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return t;
}

inline double local_ole_date(std::time_t seconds, long nanoseconds) {
  oledate::CivilTime t = local_civil_time(seconds);
  t.millisecond = static_cast<int>(nanoseconds / 1000000);
  return oledate::from_civil(t);
}

}  // namespace platform
