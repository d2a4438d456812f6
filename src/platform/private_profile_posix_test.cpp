// The Linux profile functions on real files: cuts that respect characters, whole-file
// replacement that keeps permissions and links, refused writes, concurrent writers, and
// texts with bytes the character set does not know.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "platform/file_times_posix.h"
#include "platform/private_profile.h"
#include "platform/profile_engine.h"
#include "platform/profile_text.h"
#include "platform/utf8.h"
#include "support/fixture.h"
#include "support/unicode.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ProfilePosix : public testing_support::TempDirTest {
 protected:
  static mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Names in the folder, to show that no temporary file stays behind.
  std::size_t entries(const fs::path& folder) const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
};

TEST_F(ProfilePosix, ValueCutCountsCharacters) {
  const std::string e_acute = "\xC3\xA9", cjk = "\xE6\xB0\xB4", emoji = "\xF0\x9F\x8C\xB1";
  const std::string path = write_bytes("morvalen.ini", "[S]\nascii=" + std::string(200, 'a') +
                                                   "\nsplit=" + std::string(148, 'b') + e_acute +
                                                   "zz\nfits=" + std::string(147, 'c') +
                                                   e_acute + "zz\nwide=" + std::string(147, 'd') +
                                                   cjk + emoji + "z\n");
  EXPECT_EQ(platform::profile_string(path, "S", "ascii", "", 150), std::string(149, 'a'));
  // Character 149 is é, two bytes: it is the last one seen.
  EXPECT_EQ(platform::profile_string(path, "S", "split", "", 150),
            std::string(148, 'b') + e_acute);
  EXPECT_EQ(platform::profile_string(path, "S", "fits", "", 150),
            std::string(147, 'c') + e_acute + "z");
  EXPECT_EQ(platform::profile_string(path, "S", "wide", "", 150),
            std::string(147, 'd') + cjk + emoji);
  // A Windows-1252 file: one byte a character, given as UTF-8.
  const std::string legacy =
      write_bytes("legacy.ini", "[S]\nk=" + std::string(148, 'e') + "\xE9\xE9\n");
  EXPECT_EQ(platform::profile_string(legacy, "S", "k", "", 150), std::string(148, 'e') + e_acute);
}

TEST_F(ProfilePosix, SectionListCutAt2000) {
  std::string file, list;
  for (int i = 0; i < 300; ++i) {
    file += "[Task " + std::to_string(i) + "]\nDateType=day\n";
    list += "Task " + std::to_string(i) + '\0';
  }
  EXPECT_EQ(platform::profile_section_names(write_bytes("ascii.ini", file), 2000),
            list.substr(0, 1998));

  // Names of nine characters, eighteen bytes: the list is cut after 1998 characters, in the
  // middle of the 200th name, and never inside a character.
  const std::string u_umlaut = "\xC3\xBC";
  std::string name;
  for (int i = 0; i < 9; ++i) name += u_umlaut;
  file.clear();
  list.clear();
  for (int i = 0; i < 250; ++i) file += "[" + name + "]\n";
  for (int i = 0; i < 199; ++i) list += name + '\0';
  for (int i = 0; i < 8; ++i) list += u_umlaut;
  EXPECT_EQ(platform::profile_section_names(write_bytes("umlaut.ini", file), 2000), list);
}

TEST_F(ProfilePosix, MissingFileReadsAsEmpty) {
  const std::string path = (dir() / "none.ini").string();
  EXPECT_EQ(platform::profile_string(path, "S", "k", "fallback", 150), "fallback");
  EXPECT_EQ(platform::profile_int(path, "S", "k", -2), static_cast<std::uint32_t>(-2));
  EXPECT_EQ(platform::profile_section_names(path, 2000), "");
  // A folder where the file should be reads the same way.
  EXPECT_EQ(platform::profile_string(dir().string(), "S", "k", "", 150), "");
}

TEST_F(ProfilePosix, WriteCreatesMissingFile) {
  const std::string path = (dir() / "new.ini").string();
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(platform::profile_write_string(path, "Backup", "DateRemind", "01.02.2026"));
  EXPECT_EQ(read_bytes(path), "[Backup]\nDateRemind=01.02.2026\n");
  EXPECT_EQ(mode_of(path), 0666 & ~mask);
  EXPECT_EQ(entries(dir()), 1u);
}

TEST_F(ProfilePosix, ReplaceKeepsPermissionsAndTheRestOfTheFile) {
  const std::string before =
      "; my tasks\r\n[Backup]\r\nDateType = day\r\nDateRemind = 01.01.2026 \r\n\r\n[Other]\r\nx=1";
  const std::string path = write_bytes("morvalen.ini", before);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(platform::profile_write_string(path, "backup", "dateremind", "08.01.2026"));
  EXPECT_EQ(read_bytes(path),
            "; my tasks\r\n[Backup]\r\nDateType = day\r\nDateRemind = 08.01.2026 \r\n\r\n"
            "[Other]\r\nx=1");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(entries(dir()), 1u);
}

TEST_F(ProfilePosix, WriteThroughSymbolicLinkKeepsTheLink) {
  const std::string target = write_bytes("real/settings.ini", "[S]\nk=old\n");
  const std::string link = (dir() / "morvalen.ini").string();
  ASSERT_EQ(::symlink("real/settings.ini", link.c_str()), 0);
  ASSERT_TRUE(platform::profile_write_string(link, "S", "k", "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_bytes(target), "[S]\nk=new\n");
  EXPECT_EQ(platform::profile_string(link, "S", "k", "", 150), "new");
}

TEST_F(ProfilePosix, RefusedWritesLeaveTheFileUnchanged) {
  const std::string before = "[S]\nk=old\n";

  // A file without write permission is read-only, for root as well.
  const std::string locked = write_bytes("locked.ini", before);
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  EXPECT_FALSE(platform::profile_write_string(locked, "S", "k", "new"));
  EXPECT_EQ(read_bytes(locked), before);
  EXPECT_EQ(mode_of(locked), 0444u);

  // A folder without write permission takes no new settings file.
  ASSERT_TRUE(fs::create_directory(dir() / "ro"));
  ASSERT_EQ(::chmod((dir() / "ro").c_str(), 0555), 0);
  EXPECT_FALSE(platform::profile_write_string((dir() / "ro/morvalen.ini").string(), "S", "k", "new"));
  EXPECT_EQ(entries(dir() / "ro"), 0u);
  ::chmod((dir() / "ro").c_str(), 0755);

  // Nor does a read-only file in such a folder change.
  const std::string locked_in_locked_folder = write_bytes("ro2/morvalen.ini", before);
  ASSERT_EQ(::chmod(locked_in_locked_folder.c_str(), 0444), 0);
  ASSERT_EQ(::chmod((dir() / "ro2").c_str(), 0555), 0);
  EXPECT_FALSE(platform::profile_write_string(locked_in_locked_folder, "S", "k", "new"));
  EXPECT_EQ(read_bytes(locked_in_locked_folder), before);
  ::chmod((dir() / "ro2").c_str(), 0755);

  EXPECT_FALSE(platform::profile_write_string((dir() / "missing/x.ini").string(), "S", "k", "v"));
  EXPECT_FALSE(fs::exists(dir() / "missing"));
  EXPECT_FALSE(platform::profile_write_string(dir().string(), "S", "k", "v"));
  EXPECT_FALSE(platform::profile_write_string("", "S", "k", "v"));
}

struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileId&) const = default;
};
FileId id_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
}

TEST_F(ProfilePosix, WritesInPlaceWhereTheFolderTakesNoNewFile) {
  // A settings file the user may write in a folder the user may not (mode 0555).
  const std::string before = "; mine\r\n[S]\r\nk = a much longer old value \r\n[T]\r\nx=1";
  const std::string path = write_bytes("install/morvalen.ini", before);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const FileId id = id_of(path);
  ASSERT_EQ(::chmod((dir() / "install").c_str(), 0555), 0);
  EXPECT_TRUE(platform::profile_write_string(path, "S", "k", "new"));
  EXPECT_EQ(read_bytes(path), "; mine\r\n[S]\r\nk = new \r\n[T]\r\nx=1");  // the rest cut off
  ASSERT_TRUE(platform::profile_write_string(path, "T", "DateRemind", "2026-05-14 17:20"));
  EXPECT_EQ(read_bytes(path),
            "; mine\r\n[S]\r\nk = new \r\n[T]\r\nx=1\r\nDateRemind=2026-05-14 17:20");
  EXPECT_EQ(id_of(path), id);
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(entries(dir() / "install"), 1u);
  ::chmod((dir() / "install").c_str(), 0755);
}

TEST_F(ProfilePosix, FileWithOtherHardLinksIsWrittenInPlace) {
  const std::string path = write_bytes("morvalen.ini", "[S]\nk=old\n");
  const std::string other = (dir() / "backup-link.ini").string();
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ASSERT_TRUE(platform::profile_write_string(path, "S", "k", "new"));
  EXPECT_EQ(read_bytes(other), "[S]\nk=new\n");  // a rename would have left the old file here
  EXPECT_EQ(id_of(path), id_of(other));
  EXPECT_EQ(entries(dir()), 2u);
}

TEST_F(ProfilePosix, StaleTemporaryCopiesAreRemovedOnTheNextWrite) {
  const std::string path = write_bytes("morvalen.ini", "[S]\nk=old\n");
  // What writers killed before their rename left, and names that only look alike.
  const char* stale[] = {".morvalen.ini.12345.1.tmp", ".morvalen.ini.7.123.tmp"};
  const char* kept[] = {".morvalen.ini.x.1.tmp", ".morvalen.ini.12.tmp", ".other.ini.1.1.tmp",
                        "morvalen.ini.1.1.tmp", ".morvalen.ini.1.1.tmp.bak", ".morvalen.ini..1.tmp"};
  for (const char* name : stale) write_bytes(name, "[S]\nk=half");
  for (const char* name : kept) write_bytes(name, "mine");
  ASSERT_TRUE(fs::create_directory(dir() / ".morvalen.ini.5.5.tmp"));  // no regular file
  ASSERT_TRUE(platform::profile_write_string(path, "S", "k", "new"));
  for (const char* name : stale) EXPECT_FALSE(fs::exists(dir() / name)) << name;
  for (const char* name : kept) EXPECT_EQ(read_bytes((dir() / name).string()), "mine") << name;
  EXPECT_TRUE(fs::is_directory(dir() / ".morvalen.ini.5.5.tmp"));
  EXPECT_EQ(read_bytes(path), "[S]\nk=new\n");
}

// Runs `action` in a child process and tells whether it ended within `seconds`; a child that
// hangs is killed.
bool ends_within(double seconds, const std::function<void()>& action) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);  // never outlives a broken test
    action();
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

TEST_F(ProfilePosix, NoRegularFileIsNeitherWaitedForNorWritten) {
  const std::string fifo = (dir() / "morvalen.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A device of our own (the numbers of /dev/null), where we may make one: a fault here must
  // never reach the system's devices.
  std::vector<std::string> paths = {fifo};
  const std::string device = (dir() / "device.ini").string();
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) paths.push_back(device);
  for (const std::string& path : paths) {
    EXPECT_TRUE(ends_within(5, [&] {
      const bool ok = platform::profile_string(path, "S", "k", "fallback", 150) == "fallback" &&
                      platform::profile_section_names(path, 2000).empty() &&
                      platform::profile_command_string(path, "S", "k", 150).empty() &&
                      platform::profile_int(path, "S", "k", 7) == 7u &&
                      !platform::profile_write_string(path, "S", "k", "v");
      ::_exit(ok ? 0 : 1);
    })) << path;
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  if (paths.size() > 1) {
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  EXPECT_EQ(entries(dir()), paths.size());
}

// Runs `take` in a child process (as another user when `user` is not -1), which then holds
// whatever it took until it is killed; returns its pid once it has taken it, or -1.
pid_t hold(const std::function<bool()>& take, int user = -1) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    if (user >= 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(1);
    if (!take()) ::_exit(1);
    (void)!::write(ready[1], "x", 1);
    ::sleep(60);
    ::_exit(0);
  }
  ::close(ready[1]);
  char x;
  const bool taken = holder > 0 && ::read(ready[0], &x, 1) == 1;
  ::close(ready[0]);
  if (!taken && holder > 0) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    return -1;
  }
  return holder;
}

void release(pid_t holder) {
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

// A lock of the whole file, of the given type, held by the open file description of fd.
bool lock_file(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

TEST_F(ProfilePosix, LockHeldElsewhereIsWaitedForAFewSecondsOnly) {
  const std::string path = write_bytes("morvalen.ini", "[S]\nk=old\n");
  // Another writer holds the file's lock: after a bounded wait the write is refused.
  const pid_t holder = hold([&] {
    const int fd = ::open(path.c_str(), O_RDWR);
    return fd >= 0 && lock_file(fd, F_WRLCK);
  });
  ASSERT_GT(holder, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::profile_write_string(path, "S", "k", "new"));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  release(holder);
  EXPECT_GE(waited, 1.0);
  EXPECT_LE(waited, 10.0);
  EXPECT_EQ(read_bytes(path), "[S]\nk=old\n");
  // Once the holder is gone the write goes through.
  EXPECT_TRUE(platform::profile_write_string(path, "S", "k", "new"));
  EXPECT_EQ(read_bytes(path), "[S]\nk=new\n");
}

TEST_F(ProfilePosix, UserWhoMayOnlyReadCannotKeepTheWritersOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a part as another user";
  const std::string path = write_bytes("morvalen.ini", "[S]\nk=old\n");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir().c_str(), 0755), 0);
  // Everything a reader of the file and its folder can lock, held at once.
  const pid_t reader = hold(
      [&] {
        const int folder = ::open(dir().c_str(), O_RDONLY | O_DIRECTORY);
        const int file = ::open(path.c_str(), O_RDONLY);
        return folder >= 0 && file >= 0 && ::flock(folder, LOCK_EX) == 0 &&
               ::flock(file, LOCK_EX) == 0 && lock_file(file, F_RDLCK) && !lock_file(file, F_WRLCK);
      },
      65534);
  ASSERT_GT(reader, 0);
  const auto start = std::chrono::steady_clock::now();
  const bool written = platform::profile_write_string(path, "S", "k", "new");
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  release(reader);
  EXPECT_TRUE(written);
  EXPECT_LT(waited, 1.0);
  EXPECT_EQ(read_bytes(path), "[S]\nk=new\n");
}

TEST_F(ProfilePosix, ConcurrentWritersLoseNoWrite) {
  const std::string path = write_bytes("morvalen.ini", "[S]\n");
  constexpr int kWriters = 4, kKeys = 25;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = ::fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      ::close(start[1]);
      char go;
      (void)::read(start[0], &go, 1);  // all writers start together
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        ok = platform::profile_write_string(path, "S", "w" + std::to_string(w) + "k" + std::to_string(k),
                                            std::to_string(w * 100 + k)) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  ::close(start[0]);
  ::close(start[1]);  // end of file wakes them all
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(platform::profile_int(path, "S", "w" + std::to_string(w) + "k" + std::to_string(k), -1),
                static_cast<std::uint32_t>(w * 100 + k));
    }
  }
  EXPECT_EQ(entries(dir()), 1u);
}

TEST_F(ProfilePosix, BytesThatAreNoUtf8ReadAsWindows1252AndSurviveTheRoundTrip) {
  // Every byte is a character of Windows-1252, even those it leaves free (0x81, 0x9D).
  const std::string before =
      "[S]\r\nName=\xFF\xFE" "bad \xC3\x81\x9D\x80\r\nOther=\xE9t\xE9\r\n";
  const std::string path = write_bytes("morvalen.ini", before);
  const std::wstring seen =
      platform::utf8_wide(platform::profile_string(path, "S", "Name", "", 150));
  EXPECT_EQ(seen, L"\x00FF\x00FE" L"bad \x00C3\x0081\x009D\x20AC");
  // The text goes back as the same bytes: the file is unchanged and a copy is exact.
  ASSERT_TRUE(platform::profile_write_string(path, "S", "Name", platform::wide_utf8(seen)));
  EXPECT_EQ(read_bytes(path), before);
  ASSERT_TRUE(platform::profile_write_string(path, "S", "Copy", platform::wide_utf8(seen)));
  EXPECT_EQ(read_bytes(path), before + "Copy=\xFF\xFE" "bad \xC3\x81\x9D\x80\r\n");
  // A character the code page lacks cannot go into the file: the write is refused, and the
  // file stays as it was.
  EXPECT_FALSE(platform::profile_write_string(path, "S", "Copy", "\xE6\xB0\xB4"));
  EXPECT_EQ(read_bytes(path), before + "Copy=\xFF\xFE" "bad \xC3\x81\x9D\x80\r\n");
}

TEST_F(ProfilePosix, NonAsciiNamesAndValuesRoundTrip) {
  const std::string path = (dir() / "morvalen.ini").string();
  const std::wstring section = L"\x00DC" L"bung", key = L"Schl\x00FC" L"ssel",
                     value = L"gr\x00F6\x00DF" L"er \x20AC";
  ASSERT_TRUE(platform::profile_write_string(path, platform::to_system(section),
                                             platform::to_system(key), platform::to_system(value)));
  EXPECT_EQ(read_bytes(path),
            "[\xC3\x9C" "bung]\nSchl\xC3\xBCssel=gr\xC3\xB6\xC3\x9F" "er \xE2\x82\xAC\n");
  EXPECT_EQ(platform::from_system(platform::profile_string(path, platform::to_system(section),
                                                           platform::to_system(key), "", 150)),
            value);
  EXPECT_EQ(platform::from_system(platform::profile_section_names(path, 2000)), section + L'\0');
}

// The parsed file is kept between calls; every answer must still be that of a fresh read.
// Each way an editor or a tool changes the file between two reads, right after the first
// read (usually within the same tick of the file system's clock, the size unchanged).
TEST_F(ProfilePosix, FileChangedBetweenTwoReadsIsReadAnew) {
  const std::string first = "[Task]\nDateRemind=01.02.2030\n";
  const std::string second = "[Task]\nDateRemind=09.08.2031\n";  // the same size
  const struct {
    const char* what;
    void (*change)(const std::string& path, const std::string& bytes);
  } ways[] = {
      {"rewritten in place",
       [](const std::string& path, const std::string& bytes) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"rewritten in place, modification time put back",
       [](const std::string& path, const std::string& bytes) {
         struct stat st {};
         ASSERT_EQ(::stat(path.c_str(), &st), 0);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
      {"replaced by a new file",
       [](const std::string& path, const std::string& bytes) {
         const std::string temp = path + ".new";
         std::ofstream(temp, std::ios::binary) << bytes;
         ASSERT_EQ(::rename(temp.c_str(), path.c_str()), 0);
       }},
  };
  for (const auto& way : ways) {
    const std::string path = write_bytes("morvalen.ini", first);
    EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "01.02.2030")
        << way.what;
    way.change(path, second);
    EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "09.08.2031")
        << way.what;
    way.change(path, "[Other]\nDateRemind=x\n");
    EXPECT_EQ(platform::profile_section_names(path, 2000), "Other\0"s) << way.what;
    EXPECT_EQ(platform::profile_int(path, "Task", "DateRemind", 7), 7u) << way.what;
  }
  const std::string path = write_bytes("morvalen.ini", first);
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "01.02.2030");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "none", 150), "none");
}

TEST(ProfilePosixTimes, OnlySettledTimesOfALocalFileSystemTellAChange) {
  const struct {
    const char* what;
    long type;
    bool elsewhere;
  } systems[] = {
      {"NFS", 0x6969, true},          {"SMB", 0x517B, true},        {"CIFS", 0xFF534D42, true},
      {"SMB2", 0xFE534D42, true},     {"FUSE", 0x65735546, true},   {"9p", 0x01021997, true},
      {"ext4", 0xEF53, false},        {"tmpfs", 0x01021994, false}, {"btrfs", 0x9123683E, false},
      {"xfs", 0x58465342, false},     {"vfat", 0x4d44, false},      {"overlay", 0x794c7630, false},
  };
  for (const auto& s : systems) {
    EXPECT_EQ(platform::times_come_from_elsewhere(s.type), s.elsewhere) << s.what;
  }
  const timespec now{1000, 500};
  const struct {
    const char* what;
    timespec modified, changed;
    bool settled;
  } times[] = {
      {"long ago", {900, 0}, {900, 0}, true},
      {"just over two seconds", {998, 499}, {998, 499}, true},
      {"exactly two seconds", {998, 500}, {998, 500}, false},
      {"a moment ago", {999, 900000000}, {999, 900000000}, false},
      {"modified long ago, changed a moment ago", {900, 0}, {1000, 0}, false},
      {"ahead of the present moment", {1001, 0}, {1001, 0}, false},
      {"an hour ahead", {4600, 0}, {900, 0}, false},
  };
  for (const auto& t : times) {
    EXPECT_EQ(platform::settled(t.modified, t.changed, now), t.settled) << t.what;
  }
}

// Within a snapshot every read sees the file as its first read found it, edits and all; once
// the snapshot ends, the edit is seen at once. Another file is read as ever.
TEST_F(ProfilePosix, SnapshotKeepsOneVersionOfTheFile) {
  const std::string path = write_bytes("morvalen.ini", "[Task]\nDateRemind=01.02.2030\n");
  const std::string other = write_bytes("other.ini", "[Task]\nDateRemind=a\n");
  {
    const platform::ProfileSnapshot snapshot;
    EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "01.02.2030");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "[Task]\nDateRemind=09.08.2031\n";
    EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "01.02.2030");
    EXPECT_EQ(platform::profile_string(other, "Task", "DateRemind", "", 150), "a");
    std::ofstream(other, std::ios::binary | std::ios::trunc) << "[Task]\nDateRemind=b\n";
    EXPECT_EQ(platform::profile_string(other, "Task", "DateRemind", "", 150), "a");
  }
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "09.08.2031");
  EXPECT_EQ(platform::profile_string(other, "Task", "DateRemind", "", 150), "b");
  // A new snapshot takes a fresh look, then keeps that version.
  const platform::ProfileSnapshot again;
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "09.08.2031");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[Task]\nDateRemind=01.01.2032\n";
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "09.08.2031");
}

// A file that has not changed for a while is trusted on its times alone; an edit of it is
// seen all the same, and so is our own write. Waits out the two seconds a file takes to
// settle.
TEST_F(ProfilePosix, SettledFileEditedBetweenTwoReadsIsReadAnew) {
  const std::string path =
      write_bytes("morvalen.ini", "[Task]\nDateType=day\nDateRemind=01.02.2030\n");
  const std::string unicode = testing_support::utf16le_file(u"[Task]\r\nName=gr\u00FCn\r\n");
  const std::string utf16_path = write_bytes("unicode.ini", unicode);
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));

  // A UTF-16 file's text is the same in every locale, the kept copy's as a fresh one's.
  for (const char* name : {"C.UTF-8", "C", "C.UTF-8"}) {
    const locale_t loc = ::newlocale(LC_ALL_MASK, name, nullptr);
    ASSERT_NE(loc, nullptr) << name;
    const locale_t previous = ::uselocale(loc);
    EXPECT_EQ(platform::profile_string(utf16_path, "Task", "Name", "", 150), "gr\xC3\xBCn")
        << name;
    EXPECT_EQ(platform::profile_string(utf16_path, "TASK", "name", "", 150), "gr\xC3\xBCn")
        << name;
    ::uselocale(previous);
    ::freelocale(loc);
  }

  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "01.02.2030");
  EXPECT_EQ(platform::profile_string(path, "Task", "DateType", "", 150), "day");
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(std::string("[Task]\nDateType=day\nDateRemind=0").size()));
    f << '7';
  }
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "07.02.2030");
  ASSERT_TRUE(platform::profile_write_string(path, "Task", "DateRemind", "03.03.2033"));
  EXPECT_EQ(platform::profile_string(path, "Task", "DateRemind", "", 150), "03.03.2033");
}

struct EncodingCase {
  std::string bytes;
  std::wstring text;
};

TEST(EncodingPosix, UnknownBytesTravelAsEscapes) {
  const EncodingCase cases[] = {
      {"abc", L"abc"},
      {"\xC3\xA4", L"\x00E4"},
      {"\xE2\x82\xAC", L"\x20AC"},
      {"\xFF", L"\xDCFF"},
      {"a\xC3", L"a\xDCC3"},           // a character cut off at the end
      {"\xC3(", L"\xDCC3("},           // a lead byte without its follower
      {"\xED\xB3\xBF", L"\xDCED\xDCB3\xDCBF"},  // an encoded surrogate is no character
      {"\xF5\xA4\xAC\xA2", L"\xDCF5\xDCA4\xDCAC\xDCA2"},  // nor is anything beyond U+10FFFF
      {"a\0b"s, L"a\0b"s},
      {"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::from_system(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(platform::to_system(c.text), c.bytes) << c.bytes;
  }
  // A wide character the character set cannot hold becomes a question mark.
  EXPECT_EQ(platform::to_system(L"x\xD800y"), "x?y");
}

// A locale of plain ASCII (LANG=C) can say no other letter: texts leave and come in as
// UTF-8 there, never as question marks.
TEST(EncodingPosix, AsciiLocaleSpeaksUtf8) {
  const locale_t loc = ::newlocale(LC_ALL_MASK, "C", nullptr);
  ASSERT_NE(loc, nullptr);
  const locale_t previous = ::uselocale(loc);
  const std::wstring text = L"\x00DC" L"bung gie\x00DF" L"en \x6C34 \U0001F331";
  const std::string bytes = "\xC3\x9C" "bung gie\xC3\x9F" "en \xE6\xB0\xB4 \xF0\x9F\x8C\xB1";
  const std::string converted = platform::to_system(text);
  const std::wstring back = platform::from_system(bytes);
  const std::size_t prefix = platform::whole_characters_prefix(bytes, 2);
  const std::wstring escaped = platform::from_system("a\xFF");
  ::uselocale(previous);
  ::freelocale(loc);
  EXPECT_EQ(converted, bytes);
  EXPECT_EQ(back, text);
  EXPECT_EQ(prefix, 2u);
  EXPECT_EQ(escaped, L"a\xDCFF");
}

TEST(EncodingPosix, WholeCharactersPrefix) {
  const struct {
    std::string bytes;
    std::size_t limit, expected;
  } cases[] = {
      {"abc", 2, 2},   {"abc", 10, 3},         {"a\xC3\xA9", 2, 1}, {"a\xC3\xA9", 3, 3},
      {"\xE2\x82\xAC", 2, 0}, {"\xFF\xFF", 1, 1}, {"a\xC3", 2, 2},   {"a\0b"s, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::whole_characters_prefix(c.bytes, c.limit), c.expected)
        << c.bytes << " / " << c.limit;
  }
}

}  // namespace

#endif  // _WIN32
