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
  // localtime_r takes the time zone once per process (only tzset reads it again, and the
  // program never calls it), so a second's local time stays the same for the whole run: a
  // run that asks many times within one second converts that second once.
  struct LastSecond {
    bool known = false;
    std::time_t seconds = 0;
    oledate::CivilTime civil;
  };
  thread_local LastSecond last;
  if (!last.known || last.seconds != ts.tv_sec) {
    last.civil = local_civil_time(ts.tv_sec);
    last.seconds = ts.tv_sec;
    last.known = true;
  }
  oledate::CivilTime t = last.civil;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return oledate::from_civil(t);
}

}  // namespace platform
