// Windows only: failures of kernel32 calls as the program's failures, with the system's own
// wording of the error in the user's language.
#pragma once

#include <windows.h>

#include <string>

#include "base/failure.h"

namespace platform {

inline std::wstring system_message(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n != 0 && text ? std::wstring(text, n) : L"Windows error " + std::to_wstring(error);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message;
}

inline bool is_not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Throws the failure for error: 53 (file not found) for a missing file or path, else 5.
[[noreturn]] inline void fail_with_system_error(DWORD error) {
  throw globals::Failure(is_not_found(error) ? globals::kErrFileNotFound : globals::kErrInvalidCall,
                         system_message(error));
}

}  // namespace platform
