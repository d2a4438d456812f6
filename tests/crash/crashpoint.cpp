// A preloaded library for the crash tests: it watches the file calls of the program it is
// loaded into and ends it at a chosen step of writing a file, as a crash or a power cut
// would, or lets the disk run full. Built only for the tests; never part of the product.
//
// Environment:
//   MORVALEN_CRASH_AT=<step>[#<n>]  end the process with SIGKILL at the n-th (default first)
//       occurrence of <step>:
//         create                    just after a new regular file was created
//         before-write, after-write around a write to a regular file
//         mid-write                 after writing the first half of the bytes of that write
//         before-truncate, after-truncate   around ftruncate
//         before-fsync, after-fsync         around fsync/fdatasync of a regular file
//         before-rename, after-rename       around rename
//         before-dirsync, after-dirsync     around fsync of a folder
//   MORVALEN_CRASH_POWER=1  at that moment also undo what was written to files since they
//       were last flushed, as a power cut loses what is still only in memory (the state at
//       a file's last flush, or before this process first changed it). Folder entries are
//       taken as lasting at once: a lost rename would only bring back the old file.
//   MORVALEN_CRASH_ENOSPC=write[:<room>]  the disk is full but for <room> bytes (default 0):
//       writing over a file's existing bytes works, growing files takes the room, and a
//       write that needs more stores what fits (a short write) or fails with ENOSPC.
//   MORVALEN_CRASH_ENOSPC=fsync  the disk is full, found out only when the data is flushed:
//       writes succeed, flushing a regular file fails with ENOSPC.
//   MORVALEN_CRASH_LOG=<file>  one line per watched call, and "crash <step>" at the end.
//   MORVALEN_CRASH_FOLDER=<folder>  a file created elsewhere (the run's lock file, say) is no
//       "create" step; without it every new regular file is.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);
using write_fn = ssize_t (*)(int, const void*, size_t);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);
using writev_fn = ssize_t (*)(int, const struct iovec*, int);
using fsync_fn = int (*)(int);
using ftruncate_fn = int (*)(int, off_t);
using rename_fn = int (*)(const char*, const char*);
using renameat_fn = int (*)(int, const char*, int, const char*);
using renameat2_fn = int (*)(int, const char*, int, const char*, unsigned);

struct Config {
  std::string step;
  int nth = 1;
  bool power = false;
  std::string enospc;  // "write" or "fsync"
  long long room = 0;  // with "write": what the disk still takes
  std::string log;
  std::string folder;  // where "create" is watched; empty: everywhere
};

// Cuts `text` at the first `separator`; what followed it, or nothing.
std::string split_off(std::string& text, char separator) {
  const auto at = text.find(separator);
  if (at == std::string::npos) return std::string();
  std::string rest = text.substr(at + 1);
  text.resize(at);
  return rest;
}

const Config& config() {
  static const Config c = [] {
    Config c;
    if (const char* at = std::getenv("MORVALEN_CRASH_AT")) {
      c.step = at;
      const std::string nth = split_off(c.step, '#');
      if (!nth.empty()) c.nth = std::atoi(nth.c_str());
    }
    const char* power = std::getenv("MORVALEN_CRASH_POWER");
    c.power = power && *power == '1';
    if (const char* enospc = std::getenv("MORVALEN_CRASH_ENOSPC")) {
      c.enospc = enospc;
      c.room = std::atoll(split_off(c.enospc, ':').c_str());
    }
    if (const char* log = std::getenv("MORVALEN_CRASH_LOG")) c.log = log;
    if (const char* folder = std::getenv("MORVALEN_CRASH_FOLDER")) c.folder = folder;
    return c;
  }();
  return c;
}

void log_line(const std::string& line) {
  if (config().log.empty()) return;
  static const auto real_open = real<open_fn>("open");
  static const auto real_write = real<write_fn>("write");
  const int fd = real_open(config().log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)real_write(fd, text.data(), text.size());
  ::close(fd);
}

// A file changed since its last flush: a handle of our own on it and its content back then.
struct Unflushed {
  dev_t dev;
  ino_t ino;
  int handle;
  std::string content;
};
std::vector<Unflushed>& unflushed() {
  static std::vector<Unflushed> files;
  return files;
}

bool stat_fd(int fd, struct stat& st) { return ::fstat(fd, &st) == 0; }

bool is_regular(int fd) {
  struct stat st;
  return stat_fd(fd, st) && S_ISREG(st.st_mode);
}

bool is_folder(int fd) {
  struct stat st;
  return stat_fd(fd, st) && S_ISDIR(st.st_mode);
}

// Before a change of a regular file: remember what a power cut would bring back.
void before_change(int fd) {
  if (!config().power) return;
  struct stat st;
  if (!stat_fd(fd, st) || !S_ISREG(st.st_mode)) return;
  for (const Unflushed& u : unflushed()) {
    if (u.dev == st.st_dev && u.ino == st.st_ino) return;
  }
  static const auto real_open = real<open_fn>("open");
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int handle = real_open(self.c_str(), O_RDWR | O_CLOEXEC);
  if (handle < 0) {
    log_line("power: cannot reopen fd " + std::to_string(fd));
    return;
  }
  std::string content;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(handle, buffer, sizeof buffer, at);
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  unflushed().push_back({st.st_dev, st.st_ino, handle, std::move(content)});
}

void flushed(int fd) {
  struct stat st;
  if (!stat_fd(fd, st)) return;
  auto& files = unflushed();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (it->dev == st.st_dev && it->ino == st.st_ino) {
      ::close(it->handle);
      files.erase(it);
      return;
    }
  }
}

[[noreturn]] void crash(const std::string& step) {
  if (config().power) {
    static const auto real_pwrite = real<pwrite_fn>("pwrite");
    static const auto real_ftruncate = real<ftruncate_fn>("ftruncate");
    for (const Unflushed& u : unflushed()) {
      (void)real_ftruncate(u.handle, static_cast<off_t>(u.content.size()));
      (void)real_pwrite(u.handle, u.content.data(), u.content.size(), 0);
      log_line("power: lost " + std::to_string(u.ino));
    }
  }
  log_line("crash " + step);
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

// Counts a step and ends the process at the chosen occurrence.
void step(const char* name) {
  log_line(name);
  if (config().step != name) return;
  static int seen = 0;
  if (++seen == config().nth) crash(name);
}

bool crashes_at(const char* name) {
  if (config().step != name) return false;
  static int seen = 0;
  return ++seen == config().nth;
}

bool exists(int dirfd, const char* path) {
  struct stat st;
  return ::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// True when the open file fd lies directly in the watched folder (or no folder is set).
bool in_watched_folder(int fd) {
  if (config().folder.empty()) return true;
  char path[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  if (n <= 0) return true;
  const std::string file(path, static_cast<std::size_t>(n));
  const auto slash = file.find_last_of('/');
  return slash != std::string::npos && file.substr(0, slash) == config().folder;
}

int after_open(int fd, bool existed, int flags) {
  if (fd >= 0 && (flags & O_CREAT) && !existed && is_regular(fd) && in_watched_folder(fd))
    step("create");
  return fd;
}

// How many of the count bytes written at offset (-1: the file position) a full disk
// takes; everything when the disk is not full.
size_t room_for(int fd, size_t count, off_t offset) {
  if (config().enospc != "write") return count;
  struct stat st;
  if (!stat_fd(fd, st) || !S_ISREG(st.st_mode)) return count;
  static long long room = config().room;
  const off_t at = offset >= 0 ? offset : ::lseek(fd, 0, SEEK_CUR);
  const long long inside = st.st_size > at ? st.st_size - at : 0;  // over existing bytes
  if (static_cast<long long>(count) <= inside) return count;
  const long long growth = static_cast<long long>(count) - inside;
  const long long taken = growth < room ? growth : room;
  room -= taken;
  return static_cast<size_t>(inside + taken);
}

template <typename Write>
ssize_t watched_write(int fd, const void* data, size_t count, off_t offset, Write&& write_through) {
  if (!is_regular(fd)) return write_through(data, count);
  const size_t fits = room_for(fd, count, offset);
  if (fits < count) {
    log_line(fits ? "enospc: short write" : "enospc");
    if (fits == 0) {
      errno = ENOSPC;
      return -1;
    }
    count = fits;
  }
  before_change(fd);
  step("before-write");
  if (crashes_at("mid-write")) {
    (void)write_through(data, count / 2);
    crash("mid-write");
  }
  const ssize_t n = write_through(data, count);
  step("after-write");
  return n;
}

int watched_sync(int fd, const char* real_name) {
  static const auto real_fsync = real<fsync_fn>("fsync");
  static const auto real_fdatasync = real<fsync_fn>("fdatasync");
  const auto call = std::strcmp(real_name, "fsync") == 0 ? real_fsync : real_fdatasync;
  const bool folder = is_folder(fd);
  if (!folder && config().enospc == "fsync" && is_regular(fd)) {
    log_line("enospc");
    errno = ENOSPC;
    return -1;
  }
  step(folder ? "before-dirsync" : "before-fsync");
  const int r = call(fd);
  if (r == 0 && !folder) flushed(fd);
  step(folder ? "after-dirsync" : "after-fsync");
  return r;
}

}  // namespace

extern "C" {

// The mode argument of open, present with O_CREAT or O_TMPFILE.
#define MODE_ARGUMENT(flags, mode)                        \
  mode_t mode = 0;                                        \
  if ((flags) & (O_CREAT | O_TMPFILE)) {                  \
    va_list ap;                                           \
    va_start(ap, flags);                                  \
    mode = static_cast<mode_t>(va_arg(ap, int));          \
    va_end(ap);                                           \
  }

int open(const char* path, int flags, ...) {
  static const auto real_open = real<open_fn>("open");
  MODE_ARGUMENT(flags, mode);
  const bool existed = (flags & O_CREAT) && exists(AT_FDCWD, path);
  return after_open(real_open(path, flags, mode), existed, flags);
}

int openat(int dirfd, const char* path, int flags, ...) {
  static const auto real_openat = real<openat_fn>("openat");
  MODE_ARGUMENT(flags, mode);
  const bool existed = (flags & O_CREAT) && exists(dirfd, path);
  return after_open(real_openat(dirfd, path, flags, mode), existed, flags);
}

// On 64-bit Linux the *64 calls are the same calls under a second name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));

ssize_t write(int fd, const void* data, size_t count) {
  static const auto real_write = real<write_fn>("write");
  return watched_write(fd, data, count, -1,
                       [&](const void* d, size_t c) { return real_write(fd, d, c); });
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
  static const auto real_pwrite = real<pwrite_fn>("pwrite");
  return watched_write(fd, data, count, offset,
                       [&](const void* d, size_t c) { return real_pwrite(fd, d, c, offset); });
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset)
    __attribute__((alias("pwrite")));

ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
  // Gathered into one buffer so that the steps above apply unchanged.
  std::string all;
  for (int i = 0; i < iovcnt; ++i) all.append(static_cast<const char*>(iov[i].iov_base), iov[i].iov_len);
  return write(fd, all.data(), all.size());
}

int ftruncate(int fd, off_t length) {
  static const auto real_ftruncate = real<ftruncate_fn>("ftruncate");
  before_change(fd);
  step("before-truncate");
  const int r = real_ftruncate(fd, length);
  step("after-truncate");
  return r;
}

int ftruncate64(int fd, off_t length) __attribute__((alias("ftruncate")));

int fsync(int fd) { return watched_sync(fd, "fsync"); }

int fdatasync(int fd) { return watched_sync(fd, "fdatasync"); }

int rename(const char* from, const char* to) {
  static const auto real_rename = real<rename_fn>("rename");
  step("before-rename");
  const int r = real_rename(from, to);
  step("after-rename");
  return r;
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
  static const auto real_renameat = real<renameat_fn>("renameat");
  step("before-rename");
  const int r = real_renameat(fromfd, from, tofd, to);
  step("after-rename");
  return r;
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned flags) {
  static const auto real_renameat2 = real<renameat2_fn>("renameat2");
  step("before-rename");
  const int r = real_renameat2(fromfd, from, tofd, to, flags);
  step("after-rename");
  return r;
}

}  // extern "C"
