// Linux run lock: flock on a file in a folder of this user's alone. flock belongs to the open
// file, which the kernel closes when the process ends however it ends; the descriptor is
// close-on-exec, so a started command never carries it on.
#include "platform/run_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/encoding.h"

namespace platform {
namespace {

// True when dir is a directory (not a link to one) of this user that nobody else may
// enter or write; it is made when missing.
bool private_folder(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) return false;
    if (lstat(dir.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The folder of this user's lock files: $XDG_RUNTIME_DIR/morvalen, inside the folder the
// session made for this user alone; without a session (cron, su), /tmp/morvalen-<uid>. Both
// must pass private_folder, so that a folder another user put in /tmp first is never used.
std::string lock_folder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/morvalen";
  return "/tmp/morvalen-" + std::to_string(geteuid());
}

}  // namespace

RunLock::~RunLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

RunLock lock_run(const std::wstring& settings_path) {
  try {
    char resolved[PATH_MAX];
    if (realpath(to_system(settings_path).c_str(), resolved) == nullptr) return {};
    const std::string folder = lock_folder();
    if (!private_folder(folder)) return {};
    const std::string file = folder + "/" + to_system(run_lock_file_name(from_system(resolved)));
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) return {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return RunLock(RunLockState::held, fd);
    const int error = errno;
    close(fd);
    return RunLock(error == EWOULDBLOCK ? RunLockState::busy : RunLockState::unavailable, -1);
  } catch (...) {
    return {};
  }
}

}  // namespace platform
