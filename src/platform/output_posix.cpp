/*
 * Converts wide text to UTF-8 and pushes it unbuffered through one loop to descriptor 1 or 2.
 */
#include <errno.h>
#include <unistd.h>

#include "platform/output.h"
#include "platform/utf8.h"

namespace platform {
namespace {

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal came before any byte went out, so the same range is retried.
    if (n < 0 && errno == EINTR) continue;
    // Zero fails too, since retrying could spin forever.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool write_output(const std::wstring& text) { return write_all(1, utf8_text(text)); }
bool write_error(const std::wstring& text) { return write_all(2, utf8_text(text)); }

bool prints_answers() { return true; }

}  // namespace platform
