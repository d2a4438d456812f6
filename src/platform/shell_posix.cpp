/*
 * Starts programs and copies files with POSIX calls, and throws their failures as
 * globals::Failure. open_document passes a command line that is split into words, so it quotes its
 * path; run_and_wait hands over an argument array and needs no quoting. Clean-up calls can
 * overwrite errno, so create_copy saves it before them.
 */
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "platform/encoding.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/shell.h"

extern char** environ;

namespace platform {
namespace {

[[noreturn]] void fail(int error) {
  throw globals::Failure(error == ENOENT ? globals::kErrFileNotFound : globals::kErrInvalidCall,
                         system_error_text(error));
}

// A word the command-line splitter reads back as exactly this text.
std::wstring quoted(const std::wstring& text) {
  std::wstring out = L"'";
  // A single quote closes the quoted part, adds an escaped quote and opens a new part: it's
  // becomes 'it'\''s'.
  for (wchar_t c : text) out += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
  return out + L"'";
}

}  // namespace

void open_document(const std::wstring& path) { start_process(L"xdg-open " + quoted(path), 1); }

std::wstring sibling_program(const std::wstring& base_name) {
  return program_directory() + L"/" + base_name;
}

int run_and_wait(const std::wstring& program) {
  std::string path = to_system(program);
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns its error instead of setting errno, and does not search PATH.
  const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) fail(error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail(errno);
  }
  // A program ended by a signal gives 128 plus its number, as in shells: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void create_copy(const std::wstring& source, const std::wstring& target) {
  const std::string from = to_system(source);
  const std::string to = to_system(target);
  // The folders leading to the file, each made only where it is missing.
  for (std::size_t p = to.find('/', 1); p != std::string::npos; p = to.find('/', p + 1)) {
    // For /a/b/c.ini this makes /a, then /a/b; the search starts past the leading slash.
    if (mkdir(to.substr(0, p).c_str(), 0755) != 0 && errno != EEXIST) fail(errno);
  }
  // /dev/null ends at the first read, which leaves the target empty.
  const int in = from.empty() ? open("/dev/null", O_RDONLY | O_CLOEXEC)
                              : open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) fail(errno);
  // O_EXCL fails if the target exists, so the unlink calls below only concern a file made here.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    const int error = errno;
    close(in);
    fail(error);
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(in);
      close(out);
      unlink(to.c_str());
      fail(error);
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write of 0 bytes sets no errno, so EIO stands in.
        const int error = w < 0 ? errno : EIO;
        close(in);
        close(out);
        unlink(to.c_str());
        fail(error);
      }
      done += w;
    }
  }
  close(in);
  // Some file systems report a failed write only at close.
  if (close(out) != 0) {
    const int error = errno;
    unlink(to.c_str());
    fail(error);
  }
}

}  // namespace platform
