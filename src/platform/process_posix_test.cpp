/*
 * Starts real programs through platform::start_process and checks what becomes of them. Short
 * commands leave a trace file in the temporary directory, which the tests poll for because nothing
 * waits for the task itself. Long-lived sleepers are looked up in /proc while they run, for their
 * session, parent and descriptors, and the fixture keeps their pids to kill them at the end.
 */
#ifndef _WIN32

#include "platform/process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/failure.h"
#include "support/fixture.h"

namespace {

using testing_support::TempDirTest;

// Widens byte by byte, which gives the right text only for ASCII, so the directory put into a
// command must be ASCII too.
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The file's content once it exists; the commands write a temporary file and rename it, so a
// file that exists is complete.
std::string wait_for_file(const std::filesystem::path& p) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(p, std::ios::binary);
    if (in) {
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the started command did not write " << p;
  return {};
}

std::string link_target(const std::string& link) {
  std::error_code ec;
  return std::filesystem::read_symlink(link, ec).string();
}

// Field 3 (state) and 4 (parent) of /proc/<pid>/stat; the name in parentheses may hold blanks.
bool process_state(const std::filesystem::path& stat_file, char& state, long& parent) {
  std::ifstream in(stat_file);
  std::string line;
  if (!std::getline(in, line)) return false;
  // The name may itself contain a closing parenthesis, so the last one counts: "42 (a) b) S 7"
  // leaves " S 7", read as state S and parent 7.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  return static_cast<bool>(rest >> state >> parent);
}

// Entries without a stat line, such as /proc/meminfo, and processes that end during the walk make
// process_state return false and are skipped.
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    char state = 0;
    long parent = 0;
    if (process_state(entry.path() / "stat", state, parent) && parent == getpid() && state == 'Z')
      ++zombies;
  }
  return zombies;
}

class StartProcessPosix : public TempDirTest {
 protected:
  void TearDown() override {
    // Only the sleepers these tests started themselves, by their pid.
    for (pid_t pid : started_) kill(pid, SIGKILL);
    TempDirTest::TearDown();
  }
  // The pid belongs to a grandchild, so the sleeper cannot be waited for, only killed; the 30
  // seconds end it even if TearDown is never reached.
  pid_t start_sleeper(int window_mode) {
    const pid_t pid = static_cast<pid_t>(platform::start_process(L"sleep 30", window_mode));
    started_.push_back(pid);
    return pid;
  }
  std::string trace() const { return (dir() / "trace").string(); }

 private:
  std::vector<pid_t> started_;
};

TEST_F(StartProcessPosix, RunsTheCommandFoundOnPathAndReturnsItsPid) {
  // The path after the script becomes $0, and $$ is the shell's own pid, so the trace matches only
  // if the returned pid is that of the program itself and not of the intermediate child.
  const std::string command = "sh -c 'echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"' '" + trace() + "'";
  const std::uint32_t pid = platform::start_process(widen(command), 1);
  EXPECT_GT(pid, 0u);
  EXPECT_EQ(wait_for_file(trace()), std::to_string(pid) + "\n");
}

TEST_F(StartProcessPosix, ArgumentsArriveIntactAndUnexpanded) {
  // Here sh is $0 and the trace path $1, which shift removes before the loop. Each remaining word
  // is printed in brackets, so '' shows as [] and the escaped quote loses its backslash.
  const std::string command =
      "/bin/sh -c 'out=$1; shift; for a in \"$@\"; do printf \"[%s]\" \"$a\"; done > \"$out.tmp\" && "
      "mv \"$out.tmp\" \"$out\"' sh '" + trace() + "' 'a  b' \"c\\\"d\" '' $HOME '*' tab\\\tx";
  platform::start_process(widen(command), 0);
  EXPECT_EQ(wait_for_file(trace()), "[a  b][c\"d][][$HOME][*][tab\tx]");
}

TEST_F(StartProcessPosix, ProgramThatDoesNotExistIsFileNotFound) {
  for (const wchar_t* command : {L"/no/such/dir/morvalen-prog", L"morvalen-no-such-program --x"}) {
    try {
      platform::start_process(command, 1);
      ADD_FAILURE() << "started " << std::string(command, command + wcslen(command));
    } catch (const globals::Failure& f) {
      EXPECT_EQ(f.number(), globals::kErrFileNotFound);
      EXPECT_EQ(f.description(), L"File not found");
    }
  }
}

TEST_F(StartProcessPosix, UnstartableCommandsAreInvalidCalls) {
  const std::wstring script = write_file(L"script.sh", "#!/bin/sh\ntouch '" + trace() + "'\n");
  chmod(std::filesystem::path(script).c_str(), 0644);
  // The script without its execute bit and the directory are refused by exec with EACCES, which
  // comes back through the report pipe; the blank line yields no words and is refused before any
  // fork.
  for (const std::wstring& command :
       {script, dir().wstring(), std::wstring(L"   "), std::wstring(L"sh -c 'unclosed")}) {
    try {
      platform::start_process(command, 1);
      ADD_FAILURE() << "started " << std::filesystem::path(command).string();
    } catch (const globals::Failure& f) {
      EXPECT_EQ(f.number(), globals::kErrInvalidCall) << std::filesystem::path(command).string();
      EXPECT_FALSE(f.description().empty());
    }
  }
  // An absence cannot be polled for, so a script started by mistake gets a moment to leave its
  // trace.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(trace())) << "the non-executable script ran after all";
}

TEST_F(StartProcessPosix, StartedProcessIsIndependentAndLeavesNoZombie) {
  const pid_t pid = start_sleeper(1);
  EXPECT_EQ(getsid(pid), pid) << "not in a session of its own";
  char state = 0;
  long parent = 0;
  ASSERT_TRUE(process_state("/proc/" + std::to_string(pid) + "/stat", state, parent));
  EXPECT_NE(parent, getpid()) << "the task is our own child";
  EXPECT_EQ(zombie_children(), 0) << "the intermediate child was not reaped";
}

TEST_F(StartProcessPosix, StandardStreamsFollowTheWindowModeAndNothingElseLeaks) {
  // Our own streams become files for the moment of the start, so that a task that simply
  // inherited them could not pass for one that got /dev/null.
  const std::string in = std::filesystem::path(write_file(L"in", "")).string();
  const std::string out = std::filesystem::path(write_file(L"out", "")).string();
  const std::string err = std::filesystem::path(write_file(L"err", "")).string();
  // A descriptor of ours that is not close-on-exec, like a settings file held open.
  const int held = open(std::filesystem::path(write_file(L"held", "x")).c_str(), O_RDONLY);
  // Below 3 it would be one of the streams replaced further down, and the leak check would look at
  // the wrong descriptor.
  ASSERT_GE(held, 3);

  fflush(stdout);
  fflush(stderr);
  const int saved[3] = {dup(0), dup(1), dup(2)};
  const int redirected[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY),
                             open(err.c_str(), O_WRONLY)};
  for (int i = 0; i < 3; ++i) dup2(redirected[i], i);
  pid_t hidden = 0;
  pid_t shown = 0;
  // An exception must not skip the restoring below; a failed start leaves its pid at 0, which is
  // asserted only once the output is ours again.
  try {
    hidden = start_sleeper(0);
    shown = start_sleeper(3);
  } catch (...) {
  }
  for (int i = 0; i < 3; ++i) {
    dup2(saved[i], i);
    close(saved[i]);
    close(redirected[i]);
  }
  ASSERT_GT(hidden, 0);
  ASSERT_GT(shown, 0);

  const std::string h = "/proc/" + std::to_string(hidden) + "/fd/";
  EXPECT_EQ(link_target(h + "0"), "/dev/null");
  EXPECT_EQ(link_target(h + "1"), "/dev/null");
  EXPECT_EQ(link_target(h + "2"), "/dev/null");
  EXPECT_FALSE(std::filesystem::exists(h + std::to_string(held))) << "our descriptor leaked";

  const std::string s = "/proc/" + std::to_string(shown) + "/fd/";
  EXPECT_EQ(link_target(s + "0"), "/dev/null");
  EXPECT_EQ(link_target(s + "1"), out);
  EXPECT_EQ(link_target(s + "2"), err);
  close(held);
}

}  // namespace

#endif  // _WIN32
