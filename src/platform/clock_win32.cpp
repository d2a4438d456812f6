// The system clock on Windows: the local time as the taskbar clock shows it.
#include "platform/clock.h"

#include <windows.h>

#include "helpers/oledate.h"

namespace platform {

double now() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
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
