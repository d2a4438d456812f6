// The private-profile functions on Linux: the profile engine on the bytes of the file.
//
// Reading never fails: a file that is missing or cannot be read answers like an empty one,
// as the Windows functions answer with the default. A write replaces the whole file at
// once (a new file beside it, flushed, renamed over the old one), so that a crash or a full
// disk never leaves half a settings file; it keeps the file's permissions and, where the
// system allows, its owner, and writes through a symbolic link to the link's target.
//
// What counts as refused: a file or folder without any write permission bit is read-only
// for us even when we run as root (who may write anyway). That mirrors the read-only
// attribute on Windows, which stops every user, and keeps a settings file the user locked
// with chmod a-w unchanged. Otherwise the system's own access check decides.
//
// Two programs writing the same file at once must not lose either write: the writer holds
// an exclusive flock on the folder (no lock file left behind) while it reads, changes and
// replaces the file.
//
// A run asks many questions of one file, so the parsed file is kept, as the Windows
// functions keep theirs, and every answer is still the one a fresh read would give. Each
// call compares the file's device, inode, size, modification and change times (with their
// nanoseconds) with those of the kept copy and reads the file again when any differs; our
// own writes drop the copy. Two changes within one tick of the file system's clock can leave
// the same times and size behind, so a copy whose file changed less than a settling time
// before it was read is not trusted on its times alone: each call reads such a file again
// and only skips the parse when the bytes are the same.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/encoding.h"
#include "platform/profile_engine.h"

namespace platform {

namespace {

// Closes a descriptor when it leaves scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Reads all bytes of an open file straight into the result, `expected` being the size the
// file had a moment ago; nothing when a read fails.
std::optional<std::string> read_all(int fd, std::size_t expected = 0) {
  std::string bytes;
  std::size_t have = 0;
  bytes.resize(expected > 0 ? expected + 1 : 65536);  // one more byte sees the end at once
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

// What tells one state of a file from another without reading it.
struct FileState {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified, changed;
};

FileState state_of(const struct stat& st) {
  return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const FileState& a, const FileState& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

// How long after its last change a file's times are trusted to tell any further change.
// Two seconds cover the coarsest clocks of the file systems in use (FAT keeps its times in
// two-second steps; others in whole seconds or clock ticks of a few milliseconds).
constexpr time_t kSettlingSeconds = 2;

// True when the file had not changed for the settling time when it was read at `read_at`.
// A time in the future (a clock set back, another machine's clock) is never settled.
bool settled(const FileState& state, const timespec& read_at) {
  for (const timespec& t : {state.modified, state.changed}) {
    const time_t seconds = read_at.tv_sec - t.tv_sec;
    if (seconds < kSettlingSeconds || (seconds == kSettlingSeconds && read_at.tv_nsec <= t.tv_nsec))
      return false;
  }
  return true;
}

// The kept copy: one file, since a run reads one settings file.
struct KeptFile {
  std::string path;
  FileState state{};
  bool trusted = false;  // settled when read: its times alone tell whether it changed
  std::shared_ptr<const profile_engine::Document> document;
};

std::mutex kept_lock;
KeptFile kept;  // guarded by kept_lock

const std::shared_ptr<const profile_engine::Document>& empty_document() {
  static const auto empty = std::make_shared<const profile_engine::Document>();
  return empty;
}

void forget_kept_file() {
  const std::lock_guard<std::mutex> guard(kept_lock);
  kept = KeptFile{};
}

// The parsed file as a fresh read would see it now: the kept copy while the file is
// unchanged, else the file read and parsed again. Missing or unreadable: an empty file.
std::shared_ptr<const profile_engine::Document> document_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return empty_document();
  const FileState seen = state_of(st);
  const std::lock_guard<std::mutex> guard(kept_lock);
  const bool same_file = kept.document && kept.path == path && kept.state == seen;
  if (same_file && kept.trusted) return kept.document;

  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat before;
  if (!fd.ok() || ::fstat(fd.get(), &before) != 0) return empty_document();
  auto bytes = read_all(fd.get(), S_ISREG(before.st_mode) ? static_cast<std::size_t>(before.st_size) : 0);
  if (!bytes) return empty_document();
  struct stat after;
  timespec read_at;
  // Only a regular file that stayed the same while it was read may be kept.
  const bool keepable = S_ISREG(before.st_mode) && ::fstat(fd.get(), &after) == 0 &&
                        state_of(before) == state_of(after) &&
                        static_cast<off_t>(bytes->size()) == before.st_size &&
                        ::clock_gettime(CLOCK_REALTIME, &read_at) == 0;
  std::shared_ptr<const profile_engine::Document> document;
  if (same_file && *bytes == kept.document->bytes()) {
    document = kept.document;  // the same bytes: the parse is still good
  } else {
    document = std::make_shared<const profile_engine::Document>(std::move(*bytes));
  }
  if (keepable) {
    kept = KeptFile{path, state_of(before), settled(state_of(before), read_at), document};
  } else {
    kept = KeptFile{};
  }
  return document;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write must replace: `path` itself, or the end of its chain of symbolic links
// (which need not exist yet). Nothing for a loop of links.
std::optional<std::string> final_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return std::nullopt;
    link.resize(static_cast<std::size_t>(n));
    path = (!link.empty() && link[0] == '/') ? link : folder_of(path) + "/" + link;
  }
  return std::nullopt;
}

// Write permission as described at the top: some write bit, and the system agrees.
bool may_write(const std::string& path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// Holds an exclusive flock on the folder while it lives. Where the file system has no
// flock the write goes ahead unlocked: the rename still keeps the file whole.
class FolderLock {
 public:
  explicit FolderLock(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// Writes `bytes` to a new file beside `target` and renames it over the target.
bool replace_file(const std::string& target, int folder_fd, const std::string& bytes,
                  const struct stat* old) {
  static std::atomic<unsigned> counter{0};
  const std::string temp = folder_of(target) + "/." + name_of(target) + "." +
                           std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
  // A new settings file gets the usual 0666 less the umask; a replaced one its old mode.
  Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666));
  if (!fd.ok()) return false;
  bool ok = write_all(fd.get(), bytes);
  if (ok && old) {
    // The owner can only be kept by root; the group often by its owner. Neither is worth
    // refusing the write for. chown before chmod, since chown clears set-id bits.
    if (::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
      (void)::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid);
    }
    ok = ::fchmod(fd.get(), old->st_mode & 07777) == 0;
  }
  ok = ok && ::fsync(fd.get()) == 0;
  ok = (::close(fd.release()) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  (void)::fsync(folder_fd);  // the rename itself reaches the disk
  return true;
}

}  // namespace

std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size) {
  return profile_engine::get_string(*document_of(path), section, key, fallback, buffer_size,
                                    whole_characters_prefix);
}

std::string profile_string_as_written(const std::string& path, const std::string& section,
                                      const std::string& key, std::size_t buffer_size) {
  return profile_engine::get_string_as_written(*document_of(path), section, key, buffer_size,
                                               whole_characters_prefix);
}

std::uint32_t profile_int(const std::string& path, const std::string& section,
                          const std::string& key, std::int32_t fallback) {
  return profile_engine::get_int(*document_of(path), section, key, fallback);
}

std::string profile_section_names(const std::string& path, std::size_t buffer_size) {
  return profile_engine::get_section_names(*document_of(path), buffer_size,
                                           whole_characters_prefix);
}

bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
  // Whatever happens below, the next read looks at the file afresh.
  struct ForgetAfterwards {
    ~ForgetAfterwards() { forget_kept_file(); }
  } forget;
  forget_kept_file();
  if (path.empty()) return false;
  const auto target = final_target(path);
  if (!target) return false;
  const std::string folder = folder_of(*target);

  Descriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd.ok()) return false;
  struct stat folder_st;
  if (::fstat(folder_fd.get(), &folder_st) != 0 || !may_write(folder, folder_st)) return false;

  const FolderLock lock(folder_fd.get());

  // Read under the lock, so that a write that finished a moment ago is not undone.
  std::string old_bytes;
  struct stat st;
  bool exists = false;
  {
    Descriptor fd(::open(target->c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.ok()) {
      if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
      auto bytes = read_all(fd.get());
      if (!bytes) return false;
      old_bytes = std::move(*bytes);
      exists = true;
    } else if (errno != ENOENT) {
      return false;
    }
  }
  if (exists && !may_write(*target, st)) return false;

  const std::string new_bytes = profile_engine::set_string(old_bytes, section, key, value, "\n");
  if (exists && new_bytes == old_bytes) return true;  // nothing to change
  return replace_file(*target, folder_fd.get(), new_bytes, exists ? &st : nullptr);
}

}  // namespace platform
