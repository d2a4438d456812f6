/*
 * Tests for a regular file and reads its last-write time; a failure in the test ends as false,
 * while one in the time lookup reaches the caller.
 */
#include "helpers/files.h"

#include "platform/files.h"
#include "run/errors.h"

namespace tools {

bool FileExists(const std::wstring& path) {
  return globals::guarded(L"FileExists", false, [&](bool& result) {
    result = !path.empty() && platform::is_regular_file(path);
  });
}

std::wstring CurrentDirectory() { return platform::current_directory(); }

double LastWriteTime(const std::wstring& path) {
  if (path.empty()) throw globals::Failure(globals::kErrFileNotFound, L"File not found");
  return platform::last_write_time(path);
}

}  // namespace tools
