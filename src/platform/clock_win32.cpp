// The system clock on Windows: the local time as the taskbar clock shows it.
#include "platform/clock.h"

#include <windows.h>

#include "platform/local_time_win32.h"

namespace platform {

double now() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return local_ole_date(st);
}

}  // namespace platform
