/*
 * Runs lock_run and run_lock_file_name against real files in a temporary folder. Every lock_run
 * call opens the lock file anew, so a second call in this process meets the first one's lock just
 * as another process would, and no child process is needed. A lock lasts as long as its RunLock,
 * so the scopes and temporaries in the tests decide when it is held and when it is free. On POSIX
 * the last test also steers the lock folder through XDG_RUNTIME_DIR, a setting of the whole
 * process.
 */
#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using platform::RunLockState;
using testing_support::TempDirTest;
namespace fs = std::filesystem;

class RunLockTest : public TempDirTest {};

// Every spelling of one file shares its lock; another file has its own; letting go frees it.
TEST_F(RunLockTest, OneLockPerSettingsFileHoweverItIsNamed) {
  const std::wstring ini = write_ini("[A]\n");
  const std::wstring other = write_file(L"other.ini", "[A]\n");
  // On POSIX realpath walks every step of a path, so "sub/.." resolves only if "sub" is really
  // there.
  fs::create_directories(dir() / "sub");
  std::vector<std::wstring> same = {ini, (dir() / "sub" / ".." / "morvalen.ini").wstring()};
#ifdef _WIN32
  std::wstring upper = ini;
  for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
  same.push_back(upper);
#else
  fs::create_symlink(ini, dir() / "link.ini");
  same.push_back((dir() / "link.ini").wstring());
  fs::create_directory_symlink(dir(), dir() / "linked-folder");
  same.push_back((dir() / "linked-folder" / "morvalen.ini").wstring());
#endif
  {
    const platform::RunLock first = platform::lock_run(ini);
    ASSERT_EQ(first.state(), RunLockState::held);
    // The RunLock made in each pass ends with its statement. A busy one carries no handle, so
    // ending it cannot release the lock that first holds.
    for (const auto& spelling : same)
      EXPECT_EQ(platform::lock_run(spelling).state(), RunLockState::busy) << fs::path(spelling);
    EXPECT_EQ(platform::lock_run(other).state(), RunLockState::held);
  }
  // first went out of scope above, so the last spelling can now take the lock; this would stay
  // busy if an attempt in the loop had left its file open and locked.
  EXPECT_EQ(platform::lock_run(same.back()).state(), RunLockState::held);
}

TEST_F(RunLockTest, LockFileNamesDependOnTheWholePath) {
  const std::wstring a = platform::run_lock_file_name(L"/home/a/morvalen.ini");
  // The length is fixed at 4 + 16 + 5 = 25 characters, because leading zeros of the hash are
  // written too.
  EXPECT_EQ(a.size(), std::wstring(L"run-0123456789abcdef.lock").size());
  EXPECT_EQ(a, platform::run_lock_file_name(L"/home/a/morvalen.ini"));
  EXPECT_NE(a, platform::run_lock_file_name(L"/home/b/morvalen.ini"));
  EXPECT_NE(a, platform::run_lock_file_name(L"/home/a/morvalen.ini2"));
}

#ifndef _WIN32
// The lock folder: the session's runtime folder, or one in /tmp for this user alone. A
// folder that another user could write, or a link planted in its place, is never used: the
// run then goes unguarded rather than let someone else hold its lock.
TEST_F(RunLockTest, TheLockFolderIsThisUsersAlone) {
  const std::wstring ini = write_ini("[A]\n");
  const char* saved = getenv("XDG_RUNTIME_DIR");
  // The value is copied because setenv may invalidate the pointer from getenv; after that, saved
  // only tells whether the variable was set.
  const std::string saved_value = saved ? saved : "";
  const fs::path runtime = dir() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& folder, const fs::path& elsewhere);
    RunLockState expected;
  } cases[] = {
      {"made when missing", [](const fs::path&, const fs::path&) {}, RunLockState::held},
      {"group may write",
       [](const fs::path& f, const fs::path&) {
         fs::create_directories(f);
         // The mode is set separately because the umask would trim it at creation. 0770 & 077
         // leaves 070, which private_folder refuses.
         chmod(f.c_str(), 0770);
       },
       RunLockState::unavailable},
      {"a link to another folder",
       [](const fs::path& f, const fs::path& e) {
         fs::create_directories(e);
         // The target would pass on its own, so only the link can cause the refusal: lstat looks
         // at the link itself, which is no directory.
         chmod(e.c_str(), 0700);
         fs::create_directory_symlink(e, f);
       },
       RunLockState::unavailable},
      {"a file in its place",
       [](const fs::path& f, const fs::path&) { std::ofstream(f) << "x"; },
       RunLockState::unavailable},
  };
  for (const auto& c : cases) {
    const fs::path folder = runtime / "morvalen";
    // remove_all deletes a link but not what it points to, so "elsewhere" needs its own removal.
    fs::remove_all(folder);
    fs::remove_all(dir() / "elsewhere");
    c.prepare(folder, dir() / "elsewhere");
    const platform::RunLock lock = platform::lock_run(ini);
    EXPECT_EQ(lock.state(), c.expected) << c.name;
    if (c.expected == RunLockState::held) {
      struct stat st;
      ASSERT_EQ(lstat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
      ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.name;
      const fs::path file = fs::directory_iterator(folder)->path();
      ASSERT_EQ(lstat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
    }
  }
  // Without a session's runtime folder: /tmp/morvalen-<uid>.
  unsetenv("XDG_RUNTIME_DIR");
  {
    const platform::RunLock lock = platform::lock_run(ini);
    EXPECT_EQ(lock.state(), RunLockState::held);
    const fs::path tmp = "/tmp/morvalen-" + std::to_string(geteuid());
    // lock_run hashes the resolved path, so the expected name must come from the canonical one.
    EXPECT_TRUE(fs::exists(tmp / platform::run_lock_file_name(fs::canonical(ini).wstring())));
  }
  if (saved) setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
}
#endif

}  // namespace
