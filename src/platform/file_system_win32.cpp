// Windows file-system facts through the kernel32 file functions.
#include "platform/file_system.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "platform/local_time_win32.h"
#include "platform/system_error_win32.h"

namespace platform {
namespace {

// A file fact that finds no file fails with the run-time library's own text for 53.
[[noreturn]] void fail_with_last_error(DWORD error) {
  fail_with_system_error(error, L"File not found");
}

}  // namespace

bool is_regular_file(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folder_takes_new_files(const std::wstring& folder) {
  // The read-only attribute of a folder does not stop new files on Windows; only the access
  // rights would, and asking for them is the write itself. A folder that exists is taken.
  if (folder.empty()) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring unreadable_reason(const std::wstring& path) {
  // Shared as widely as a reader can: only a program that holds the file without sharing
  // it, or missing rights, keep it from being read.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return system_message(GetLastError());
  CloseHandle(file);
  return std::wstring();
}

std::wstring current_directory() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) fail_with_last_error(GetLastError());
  std::vector<wchar_t> buffer(size);
  const DWORD n = GetCurrentDirectoryW(size, buffer.data());
  if (n == 0 || n >= size) fail_with_last_error(GetLastError());
  std::wstring dir(buffer.data(), n);
  // The system keeps the backslash only at a drive root ("C:\"); be sure of it.
  if (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  return dir;
}

double last_write_time(const std::wstring& path) {
  if (path.empty()) throw globals::Failure(globals::kErrFileNotFound, L"File not found");
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    fail_with_last_error(GetLastError());
  // Converted with the time-zone rules in force at the file's own date, as Explorer shows it.
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&data.ftLastWriteTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    fail_with_last_error(GetLastError());
  return local_ole_date(local);
}

}  // namespace platform
