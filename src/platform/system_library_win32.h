// Functions of system DLLs that only some runs need, looked up on first use.
//
// A silent start at login shows no box and no help, so it should not pay for loading the
// window and version libraries (and the half dozen more they bring) as an import would make
// it. The DLL is loaded from the system folder only, never from beside the executable or
// the current directory. Nothing is unloaded: the process is short-lived.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// The function `name` of the system DLL `dll`, or nullptr when either cannot be found
// (GetLastError tells why). F is the function's pointer type.
template <class F>
F system_function(const wchar_t* dll, const char* name) {
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Windows 7 without its loader update knows no LOAD_LIBRARY_SEARCH_SYSTEM32: the full
    // path into the system folder says the same.
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    module = LoadLibraryW((std::wstring(folder, n) + L"\\" + dll).c_str());
  }
  if (!module) return nullptr;
  const FARPROC proc = GetProcAddress(module, name);
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

}  // namespace platform
