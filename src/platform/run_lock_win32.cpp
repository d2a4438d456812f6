// Windows run lock: LockFileEx on a file in the user's own temporary folder (%TEMP%, inside
// the profile; %LOCALAPPDATA%\Morvalen may well be a portable copy's program folder). The
// lock belongs to the handle, which Windows closes when the process ends however it ends;
// the handle is not inheritable, so a started command never carries it on, and the file
// cannot be deleted while it is held.
#include "platform/run_lock.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

// The user's temporary folder, with its trailing backslash.
std::wstring temporary_folder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  return n > 0 && n <= MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// The full path in capitals: Windows file names ignore case, so C:\A\morvalen.ini and
// c:\a\MORVALEN.INI are one file and must be one lock.
std::wstring lock_key(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return {};
  full.resize(got);
  std::wstring upper(full.size(), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(),
                    static_cast<int>(full.size()), upper.data(), static_cast<int>(upper.size()),
                    nullptr, nullptr, 0) != static_cast<int>(full.size()))
    return {};
  return upper;
}

}  // namespace

RunLock::~RunLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

RunLock lock_run(const std::wstring& settings_path) {
  try {
    const std::wstring key = lock_key(settings_path);
    const std::wstring folder = temporary_folder();
    if (key.empty() || folder.empty()) return {};
    const std::wstring file = folder + L"morvalen-" + run_lock_file_name(key);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    OVERLAPPED at = {};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
      return RunLock(RunLockState::held, reinterpret_cast<std::intptr_t>(h));
    const DWORD error = GetLastError();
    CloseHandle(h);
    return RunLock(error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? RunLockState::busy
                                                                              : RunLockState::unavailable,
                   -1);
  } catch (...) {
    return {};
  }
}

}  // namespace platform
