#include "helpers/file_tools.h"

#include "platform/file_system.h"
#include "platform/program.h"
#include "report/report.h"

namespace tools {

bool FileExists(const std::wstring& path) {
  return globals::guarded(L"FileExists", false, [&](bool& result) {
    result = !path.empty() && platform::is_regular_file(path);
  });
}

double LastWriteTime(const std::wstring& path) {
  if (path.empty()) throw globals::Failure(globals::kErrFileNotFound, L"File not found");
  return platform::last_write_time(path);
}

}  // namespace tools

namespace app_code {

std::wstring Add_AppPath(const std::wstring& file_name) {
  return globals::guarded(L"Add_AppPath", std::wstring(), [&](std::wstring& result) {
    // At a root the directory already ends in a separator; the doubled one is harmless.
    result = platform::program_directory() + platform::path_separator() + file_name;
  });
}

}  // namespace app_code
