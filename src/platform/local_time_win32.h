// Windows only: a SYSTEMTIME already in local time as an OLE date, shared by the clock and
// the file times.
#pragma once

#include <windows.h>

#include "base/oledate.h"

namespace platform {

inline double local_ole_date(const SYSTEMTIME& st) {
  oledate::CivilTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return oledate::from_civil(t);
}

}  // namespace platform
