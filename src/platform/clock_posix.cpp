// The system clock on Linux: the local wall-clock time, as the user's desktop shows it.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

#include "base/failure.h"
#include "platform/encoding.h"
#include "platform/local_time_posix.h"

namespace platform {

double now() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
    throw globals::Failure(globals::kErrInvalidCall, system_error_text(errno));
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
