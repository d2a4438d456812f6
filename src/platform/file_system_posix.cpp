// Linux file-system facts through stat and getcwd.
#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "platform/encoding.h"
#include "platform/local_time_posix.h"

namespace platform {

bool is_regular_file(const std::wstring& path) {
  if (path.empty()) return false;
  struct stat st;
  // stat follows symbolic links: a link to a file is a file, a dangling link is nothing.
  return stat(to_system(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring unreadable_reason(const std::wstring& path) {
  try {
    // O_NONBLOCK: a FIFO put in the file's place must not keep the run waiting here.
    const int fd = open(to_system(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return std::wstring();
    }
    return system_error_text(errno);
  } catch (...) {
    return std::wstring();  // the reads that follow will tell
  }
}

std::wstring current_directory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return from_system(buffer.data());
    const int error = errno;
    if (error != ERANGE) throw globals::Failure(globals::kErrInvalidCall, system_error_text(error));
    buffer.resize(buffer.size() * 2);
  }
}

double last_write_time(const std::wstring& path) {
  if (path.empty()) throw globals::Failure(globals::kErrFileNotFound, L"File not found");
  const std::string bytes = to_system(path);
  struct stat st;
  if (stat(bytes.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
      throw globals::Failure(globals::kErrFileNotFound, L"File not found");
    throw globals::Failure(globals::kErrInvalidCall, system_error_text(error));
  }
  return local_ole_date(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool folder_takes_new_files(const std::wstring& folder) {
  if (folder.empty()) return false;
  const std::string bytes = to_system(folder);
  struct stat st;
  // As for the settings writes, a folder without any write bit takes nothing, even from root.
  return stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(bytes.c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform
