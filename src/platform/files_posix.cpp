// Linux file-system facts through stat and getcwd.
#include "platform/files.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "helpers/oledate.h"
#include "platform/encoding.h"
#include "run/errors.h"

namespace platform {

bool is_regular_file(const std::wstring& path) {
  if (path.empty()) return false;
  struct stat st;
  // stat follows symbolic links: a link to a file is a file, a dangling link is nothing.
  return stat(to_system(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring current_directory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return from_system(buffer.data());
    const int error = errno;
    if (error != ERANGE) throw globals::Failure(globals::kErrInvalidCall, from_system(strerror(error)));
    buffer.resize(buffer.size() * 2);
  }
}

double last_write_time(const std::wstring& path) {
  if (path.empty()) throw globals::Failure(globals::kErrFileNotFound, L"File not found");
  const std::string bytes = to_system(path);
  struct stat st;
  if (stat(bytes.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
      throw globals::Failure(globals::kErrFileNotFound, L"File not found");
    throw globals::Failure(globals::kErrInvalidCall, from_system(strerror(error)));
  }
  struct tm local;
  if (localtime_r(&st.st_mtim.tv_sec, &local) == nullptr)
    throw globals::Failure(globals::kErrInvalidCall, from_system(strerror(errno)));
  oledate::CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second has no place in an OLE date.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
  return oledate::from_civil(t);
}

}  // namespace platform
