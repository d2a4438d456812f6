// Windows process start: CreateProcessW splits the command line by the system's own rules
// and finds the program; we only choose how its first window is shown.
#include "platform/process.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "platform/system_error_win32.h"

namespace platform {
namespace {


WORD show_command(int window_mode) {
  switch (window_mode) {
    case 0: return SW_HIDE;
    case 2: return SW_SHOWMINIMIZED;
    case 3: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}

}  // namespace

std::uint32_t start_process(const std::wstring& command_line, int window_mode) {
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::vector<wchar_t> mutable_line(command_line.begin(), command_line.end());
  mutable_line.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show_command(window_mode);
  PROCESS_INFORMATION info{};

  if (!CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    fail_with_system_error(GetLastError());
  }
  // We never wait for the task nor end it, so its handles are of no use to us.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return info.dwProcessId;
}

}  // namespace platform
