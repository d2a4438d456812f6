// The private-profile functions on Linux: the profile engine on the bytes of the file.
//
// Reading never fails and never waits: a file that is missing, unreadable or no regular file
// at all (a FIFO, a device) answers like an empty one, as the Windows functions answer with
// the default. The file's encoding is found from its bytes, in every locale alike, and a
// write keeps it (see profile_text.h); the texts asked and answered are UTF-8.
//
// A write replaces the whole file at once where it can (a new file beside it, flushed,
// renamed over the old one, the folder flushed), so that a crash or a full disk never
// leaves half a settings file; it keeps the file's permissions and, where the system
// allows, its owner, and writes through a symbolic link to the link's target. Where the
// folder takes no new file (an install folder the user may not write) or the file has other
// hard links (which a rename would split off), the file is written in place instead: the
// new content over the old, the rest cut off, flushed to disk, as Windows writes it.
//
// What counts as refused: a file or folder without any write permission bit is read-only
// for us even when we run as root (who may write anyway). That mirrors the read-only
// attribute on Windows, which stops every user, and keeps a settings file the user locked
// with chmod a-w unchanged. Otherwise the system's own access check decides; a read-only
// file, a read-only mount and a path that is no regular file are refused.
//
// Two programs writing the same file at once must not lose either write: the writer holds
// a write lock on the settings file itself (no lock file left behind), which only those who
// may write the file can take, while it reads, changes and replaces the file. It waits a
// few seconds at most for another holder, then refuses. Under the lock it also removes the
// temporary copies that a writer killed before its rename left.
//
// A run asks many questions of one file, so the parsed file is kept, as the Windows
// functions keep theirs, and every answer is still the one a fresh read would give. Each
// call compares the file's device, inode, size, modification and change times (with their
// nanoseconds) with those of the kept copy and reads the file again when any differs; our
// own writes drop the copy. Two changes within one tick of the file system's clock can leave
// the same times and size behind, so a copy whose file changed less than a settling time
// before it was read is not trusted on its times alone: each call reads such a file again
// and only skips the parse when the bytes are the same. The same goes for a file whose times
// lie ahead of the present moment, and for every file on a network or FUSE file system,
// whose times come from a clock that may lag behind ours.
#include "platform/private_profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/file_times_posix.h"
#include "platform/profile_engine.h"
#include "platform/profile_text.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// Closes a descriptor when it leaves scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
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

// Opens a settings file for reading without waiting: a FIFO or a device at the path is not
// opened at all, and O_NONBLOCK keeps open from waiting should one take its place meanwhile.
// The descriptor is only handed out for a regular file; st receives its facts. Otherwise
// errno tells why: ENOENT for a missing file, EINVAL for something that is no regular file.
Descriptor open_regular(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return Descriptor();
  }
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.ok()) return fd;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return Descriptor();
  }
  return fd;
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

bool settled(const FileState& state, const timespec& at) {
  return platform::settled(state.modified, state.changed, at);
}

// The present moment, or the start of the epoch when the clock cannot be read (nothing is
// settled then).
timespec present() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) now = timespec{};
  return now;
}

// The kept copy: one file, since a run reads one settings file.
struct KeptFile {
  std::string path;
  FileState state{};
  bool trusted = false;  // settled when read: its times alone tell whether it changed
  std::shared_ptr<const profile_engine::Document> document;
  unsigned snapshot = 0;  // the snapshot it was last looked at in (0: none)
};

std::mutex kept_lock;
KeptFile kept;  // guarded by kept_lock
// The ProfileSnapshot objects alive, and the number of the outermost one, which the kept
// copy carries once it has been looked at within that snapshot; guarded by kept_lock.
int snapshots = 0;
unsigned snapshot_number = 0;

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
  {
    const std::lock_guard<std::mutex> guard(kept_lock);
    if (snapshots > 0 && kept.document && kept.path == path && kept.snapshot == snapshot_number)
      return kept.document;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return empty_document();
  const FileState seen = state_of(st);
  const std::lock_guard<std::mutex> guard(kept_lock);
  const bool same_file = kept.document && kept.path == path && kept.state == seen;
  // Trusted when read, and still settled now: a clock set back since then puts the file's
  // times ahead of the present moment, and they tell nothing any more.
  if (same_file && kept.trusted && settled(seen, present())) {
    kept.snapshot = snapshots > 0 ? snapshot_number : 0;
    return kept.document;
  }

  struct stat before;
  Descriptor fd = open_regular(path, before);
  if (!fd.ok()) return empty_document();
  auto bytes = read_all(fd.get(), static_cast<std::size_t>(before.st_size));
  if (!bytes) return empty_document();
  struct stat after;
  timespec read_at;
  // Only a file that stayed the same while it was read may be kept.
  const bool keepable = ::fstat(fd.get(), &after) == 0 && state_of(before) == state_of(after) &&
                        static_cast<off_t>(bytes->size()) == before.st_size &&
                        ::clock_gettime(CLOCK_REALTIME, &read_at) == 0;
  // The times of a file on another machine or behind a server of its own tell nothing
  // reliable about a change a moment ago: such a file is compared byte by byte every time.
  struct statfs fs;
  const bool local_times = ::fstatfs(fd.get(), &fs) == 0 && !times_come_from_elsewhere(fs.f_type);
  const FileEncoding encoding = encoding_of(*bytes);
  std::string text = profile_text(std::move(*bytes), encoding);
  std::shared_ptr<const profile_engine::Document> document;
  if (same_file && text == kept.document->bytes()) {
    document = kept.document;  // the same text: the parse is still good
  } else {
    document = std::make_shared<const profile_engine::Document>(std::move(text));
  }
  if (keepable) {
    kept = KeptFile{path, state_of(before), local_times && settled(state_of(before), read_at),
                    document, snapshots > 0 ? snapshot_number : 0};
  } else {
    kept = KeptFile{};
  }
  return document;
}


// Writes all of `bytes`: at the descriptor's position, or from offset 0 with `from_start`
// (pwrite, which leaves the position alone).
bool write_all(int fd, const std::string& bytes, bool from_start = false) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const char* data = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t n = from_start ? ::pwrite(fd, data, left, static_cast<off_t>(done))
                                 : ::write(fd, data, left);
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

// How long a write waits for another program's lock on the file before it gives up.
constexpr std::chrono::seconds kLockWait{5};

// An exclusive lock on the settings file itself, held while it lives: a write lock of the
// open file description (so that closing another descriptor of the file does not drop it).
// A write lock needs the file open for writing, so only those who may write the settings
// file can hold it; a user who may merely read the file or its folder cannot keep the
// writers out. Such a user can still hold a read lock, which no writer of ours ever takes
// and which would block the write lock: a write that finds only read locks in its way goes
// ahead unlocked, as where the file system has no locks (the rename still keeps the file
// whole). Another writer's rename may replace the file between the open and the lock; then
// the new file is locked instead. A missing file has nothing to lock: it is created unlocked.
class FileLock {
 public:
  enum class State { Held, Unlocked, TimedOut, Refused };

  explicit FileLock(const std::string& target) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
      struct stat st;
      if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        state_ = State::Refused;  // no regular file: never opened for writing
        return;
      }
      Descriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!fd.ok()) {
        state_ = errno == ENOENT ? State::Unlocked : State::Refused;
        return;
      }
      struct flock request = whole_file(F_WRLCK);
      if (::fcntl(fd.get(), F_OFD_SETLK, &request) == 0) {
        struct stat held, now;
        if (::fstat(fd.get(), &held) == 0 && ::stat(target.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
          fd_ = fd.release();
          state_ = State::Held;
          return;
        }
        continue;  // replaced (or removed) meanwhile: look again
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EACCES) {
        state_ = State::Unlocked;  // the file system has no such locks
        return;
      }
      struct flock holder = whole_file(F_WRLCK);
      if (::fcntl(fd.get(), F_OFD_GETLK, &holder) == 0 && holder.l_type == F_RDLCK) {
        state_ = State::Unlocked;  // a reader's lock, no writer's
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        state_ = State::TimedOut;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor of its open file
  }
  State state() const { return state_; }

 private:
  static struct flock whole_file(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however the file grows
    return lock;
  }

  int fd_ = -1;
  State state_ = State::Unlocked;
};

// The temporary copy of the settings file `name` that a writer makes before its rename:
// ".<name>.<pid>.<n>.tmp".
std::string temporary_name(const std::string& name, unsigned number) {
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(number) + ".tmp";
}

bool is_temporary_of(const std::string& entry, const std::string& name) {
  const std::string head = "." + name + ".", tail = ".tmp";
  if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
      entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  // <pid>.<n>: two runs of digits joined by one dot.
  const std::string middle = entry.substr(head.size(), entry.size() - head.size() - tail.size());
  const auto dot = middle.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size()) return false;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i != dot && !std::isdigit(static_cast<unsigned char>(middle[i]))) return false;
  }
  return true;
}

// Removes the temporary copies of `name` in the folder. Called under the lock, when no
// other writer can be between creating its copy and renaming it: every copy found is left
// over from a writer that was killed. Nothing is reported; what cannot go stays.
void remove_stale_temporaries(int folder_fd, const std::string& name) {
  const int fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temporary_of(entry->d_name, name)) continue;
    struct stat st;
    if (::fstatat(folder_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      (void)::unlinkat(folder_fd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

enum class Replaced { Yes, FolderRefused, Failed };

// Writes `bytes` to a new file beside `target` and renames it over the target; the steps:
// create the temporary file, write, fsync, rename, fsync the folder.
Replaced replace_file(const std::string& target, int folder_fd, const std::string& bytes,
                      const struct stat* old) {
  static std::atomic<unsigned> counter{0};
  const std::string temp = folder_of(target) + "/" + temporary_name(name_of(target), ++counter);
  // A new settings file gets the usual 0666 less the umask; a replaced one its old mode.
  Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666));
  if (!fd.ok()) {
    return (errno == EACCES || errno == EPERM) ? Replaced::FolderRefused : Replaced::Failed;
  }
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
    return Replaced::Failed;
  }
  (void)::fsync(folder_fd);  // the rename itself reaches the disk
  return Replaced::Yes;
}

// Puts `bytes` into the open file from its start and cuts off what is left of the old.
bool overwrite(int fd, const std::string& bytes) {
  return write_all(fd, bytes, /*from_start=*/true) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

// Writes `bytes` into the existing file `target` itself, which must still be the file `read`
// describes and hold `old_bytes`; the steps: write the new content over the old, truncate
// what is left of the old, fsync. The file keeps its inode, its links, its owner and its
// mode. When a step fails (a full disk, a failed flush) the old bytes are put back, which
// needs no room they did not have: the file must not stay half new, nor new while the
// caller reports that the write failed.
bool write_in_place(const std::string& target, const struct stat& read,
                    const std::string& old_bytes, const std::string& bytes) {
  Descriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.ok()) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != read.st_dev ||
      st.st_ino != read.st_ino) {
    return false;
  }
  if (overwrite(fd.get(), bytes) && ::fsync(fd.get()) == 0) return ::close(fd.release()) == 0;
  if (overwrite(fd.get(), old_bytes)) (void)::fsync(fd.get());
  return false;
}

}  // namespace

std::string profile_string(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback,
                           std::size_t buffer_size) {
  return profile_engine::get_string(*document_of(path), section, key, fallback, buffer_size,
                                    utf8_prefix);
}

std::string profile_command_string(const std::string& path, const std::string& section,
                                      const std::string& key, std::size_t buffer_size) {
  return profile_engine::get_command_string(*document_of(path), section, key, buffer_size,
                                            utf8_prefix);
}

std::uint32_t profile_int(const std::string& path, const std::string& section,
                          const std::string& key, std::int32_t fallback) {
  return profile_engine::get_int(*document_of(path), section, key, fallback);
}

std::string profile_section_names(const std::string& path, std::size_t buffer_size) {
  return profile_engine::get_section_names(*document_of(path), buffer_size,
                                           utf8_prefix);
}

namespace {

// The write of profile_write_string; with `add_section` false it leaves a file without the
// section as it is.
Update write_string(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value, bool add_section) {
  constexpr Update refused = Update::refused;
  // Whatever happens below, the next read looks at the file afresh.
  struct ForgetAfterwards {
    ~ForgetAfterwards() { forget_kept_file(); }
  } forget;
  forget_kept_file();
  if (path.empty()) return refused;
  const auto target = final_target(path);
  if (!target) return refused;
  const std::string folder = folder_of(*target);

  Descriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd.ok()) return refused;
  struct stat folder_st;
  if (::fstat(folder_fd.get(), &folder_st) != 0) return refused;
  const bool folder_takes_files = may_write(folder, folder_st);

  const FileLock lock(*target);
  if (lock.state() == FileLock::State::TimedOut || lock.state() == FileLock::State::Refused)
    return refused;
  if (lock.state() == FileLock::State::Held) {
    remove_stale_temporaries(folder_fd.get(), name_of(*target));
  }

  // Read under the lock, so that a write that finished a moment ago is not undone.
  std::string old_bytes;
  struct stat st;
  bool exists = false;
  {
    Descriptor fd = open_regular(*target, st);
    if (fd.ok()) {
      auto bytes = read_all(fd.get());
      if (!bytes) return refused;
      old_bytes = std::move(*bytes);
      exists = true;
    } else if (errno != ENOENT) {
      return refused;  // unreadable, or no regular file
    }
  }
  // A section that is gone is not brought back, whether or not the file could take it.
  if (!add_section && !profile_engine::Document(profile_text(old_bytes)).has_section(section))
    return Update::no_section;
  if (exists && !may_write(*target, st)) return refused;

  // The file keeps its encoding; one that would not come back whole is not written.
  const auto changed = changed_profile(old_bytes, section, key, value, "\n");
  if (!changed) return refused;
  const std::string& new_bytes = *changed;
  if (exists && new_bytes == old_bytes) return Update::written;  // nothing to change
  if (folder_takes_files && (!exists || st.st_nlink <= 1)) {
    const Replaced replaced = replace_file(*target, folder_fd.get(), new_bytes, exists ? &st : nullptr);
    if (replaced != Replaced::FolderRefused) return replaced == Replaced::Yes ? Update::written : refused;
  }
  // The folder takes no new file, or a rename would split the file from its other links.
  return exists && write_in_place(*target, st, old_bytes, new_bytes) ? Update::written : refused;
}

}  // namespace

bool times_come_from_elsewhere(long type) {
  switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE: sshfs, virtiofs and every other
    case 0x01021997:  // 9p
      return true;
    default:
      return false;
  }
}

bool settled(const timespec& modified, const timespec& changed, const timespec& now) {
  constexpr time_t kSettlingSeconds = 2;
  for (const timespec& t : {modified, changed}) {
    const time_t seconds = now.tv_sec - t.tv_sec;
    if (seconds < kSettlingSeconds || (seconds == kSettlingSeconds && now.tv_nsec <= t.tv_nsec))
      return false;
  }
  return true;
}

bool profile_write_string(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
  return write_string(path, section, key, value, /*add_section=*/true) == Update::written;
}

Update profile_update_string(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& value) {
  return write_string(path, section, key, value, /*add_section=*/false);
}

std::shared_ptr<const void> profile_text_token(const std::string& path) {
  return document_of(path);
}

bool profile_text_unchanged(const std::string& path, const std::shared_ptr<const void>& token) {
  // The kept parse is handed out again as long as the file's text is the same, and the
  // token keeps the one it names alive, so equal addresses mean equal texts.
  return document_of(path) == token;
}

ProfileSnapshot::ProfileSnapshot() {
  const std::lock_guard<std::mutex> guard(kept_lock);
  if (snapshots++ == 0) ++snapshot_number;  // the first read within it takes a fresh look
}

ProfileSnapshot::~ProfileSnapshot() {
  const std::lock_guard<std::mutex> guard(kept_lock);
  --snapshots;
}

}  // namespace platform
