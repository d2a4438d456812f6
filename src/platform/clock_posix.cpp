// The system clock on Linux: the local wall-clock time, as the user's desktop shows it.
#include "platform/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "base/failure.h"
#include "platform/local_time_posix.h"

namespace platform {

double now() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
    const int error = errno;
    ensure_user_locale();
    const std::string why = std::strerror(error);
    throw globals::Failure(globals::kErrInvalidCall, std::wstring(why.begin(), why.end()));
  }
  return local_ole_date(ts.tv_sec, ts.tv_nsec);
}

}  // namespace platform
