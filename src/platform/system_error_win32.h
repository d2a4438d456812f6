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

// The errors that say no file is there: the file, its folder, a name no file can have, or a
// network path that leads nowhere.
inline bool is_not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Throws the failure for error: 53 (file not found) when no file is there, with
// not_found_text when given and the system's wording otherwise; else 5 with the system's
// wording.
[[noreturn]] inline void fail_with_system_error(DWORD error,
                                                const wchar_t* not_found_text = nullptr) {
  if (is_not_found(error))
    throw globals::Failure(globals::kErrFileNotFound,
                           not_found_text ? not_found_text : system_message(error));
  throw globals::Failure(globals::kErrInvalidCall, system_message(error));
}

}  // namespace platform
