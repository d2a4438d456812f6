// Linux process start: the command line is split into words as a shell would (without any
// expansion) and the program is started directly, found on PATH when it has no slash.
//
// The program must be fully independent of us: it gets its own session, so that closing our
// terminal or pressing Ctrl+C in it does not end the task, and it is started through a
// double fork, so that we never have to wait for it and it never lingers as a zombie of
// ours. The grandchild's pid and, if exec fails, its errno come back through a pipe that
// closes itself on a successful exec.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "platform/command_line.h"
#include "platform/encoding.h"

namespace platform {
namespace {

// One message through the report pipe. A pid of 0 means the second fork itself failed.
struct Report {
  pid_t pid;
  int error;
};

void write_report(int fd, pid_t pid, int error) {
  const Report r{pid, error};
  // A report is far smaller than PIPE_BUF, so the write is atomic; nothing can be done
  // about a failure here anyway.
  while (write(fd, &r, sizeof r) < 0 && errno == EINTR) {
  }
}

// Runs in the grandchild between fork and exec: only async-signal-safe calls.
[[noreturn]] void become_program(char* const* argv, int window_mode, int report_fd) {
  setsid();

  // Whatever we had blocked or ignored is none of the program's business.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaction(sig, &dfl, nullptr);

  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    // A task never reads our terminal: the user is busy answering our boxes there.
    dup2(null_fd, STDIN_FILENO);
    // A hidden task has no window; on Linux that means its output goes nowhere.
    if (window_mode == 0) {
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    if (null_fd > STDERR_FILENO) close(null_fd);
  }

  // Files we happen to hold open must not leak into the task; the report pipe is already
  // close-on-exec. Kernels without close_range just keep their descriptors.
#ifdef SYS_close_range
  syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif

  write_report(report_fd, getpid(), 0);
  execvp(argv[0], argv);
  write_report(report_fd, getpid(), errno);
  _exit(127);
}

[[noreturn]] void fail_with_errno(int error) {
  if (error == ENOENT || error == ENOTDIR)
    throw globals::Failure(globals::kErrFileNotFound, L"File not found");
  throw globals::Failure(globals::kErrInvalidCall, system_error_text(error));
}

}  // namespace

std::uint32_t start_process(const std::wstring& command_line, int window_mode) {
  std::vector<std::string> words = split_command_line(to_system(command_line));
  if (words.empty())
    throw globals::Failure(globals::kErrInvalidCall, L"The command line is empty");

  // Everything the children need is prepared here, before fork.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) fail_with_errno(errno);
  // Started without standard streams, we could get the pipe on 0..2, where the grandchild
  // puts /dev/null; keep it out of their way.
  for (int& fd : fds) {
    if (fd > STDERR_FILENO) continue;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) {
      const int error = errno;
      close(fds[0]);
      close(fds[1]);
      fail_with_errno(error);
    }
    close(fd);
    fd = moved;
  }

  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(fds[0]);
    close(fds[1]);
    fail_with_errno(error);
  }
  if (child == 0) {
    close(fds[0]);
    const pid_t grandchild = fork();
    if (grandchild == 0) become_program(argv.data(), window_mode, fds[1]);
    if (grandchild < 0) write_report(fds[1], 0, errno);
    // The intermediate child ends at once; the grandchild is adopted by init.
    _exit(0);
  }

  close(fds[1]);
  // Reap the intermediate child right away so that no zombie stays behind. ECHILD means
  // someone already did (SIGCHLD ignored), which is just as good.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }

  // Read until the pipe closes: that happens when the exec succeeded (close-on-exec) or when
  // the grandchild gave up. The last report wins.
  pid_t pid = 0;
  int error = 0;
  bool reported = false;
  Report r{};
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = read(fds[0], reinterpret_cast<char*>(&r) + got, sizeof r - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof r) {
      pid = r.pid;
      error = r.error;
      reported = true;
      got = 0;
    }
  }
  close(fds[0]);

  if (!reported) throw globals::Failure(globals::kErrInvalidCall, L"The process could not be started");
  if (error != 0) fail_with_errno(error);
  if (pid <= 0) throw globals::Failure(globals::kErrInvalidCall, L"The process could not be started");
  return static_cast<std::uint32_t>(pid);
}

}  // namespace platform
