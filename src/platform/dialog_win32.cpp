// Windows message boxes: MessageBoxW itself, owned by nobody since the program has no window.
// user32 is loaded with the first box or beep, so that a run that shows none never loads it.
#include "platform/dialog.h"

#include <windows.h>

#include <string>

#include "base/box.h"
#include "platform/system_library_win32.h"

namespace platform {

int show_message_box(const std::wstring& prompt, int style,
                     const std::optional<std::wstring>& title) {
  const std::wstring& caption = title ? *title : globals::kAppTitle;
  // Without a window of our own, a box raised from a scheduled start or a shortcut would
  // easily open behind the window the user is working in; MB_SETFOREGROUND brings it to the
  // front. MB_TOPMOST is left out on purpose: a reminder must not cover everything else.
  static const auto message_box =
      system_function<decltype(&MessageBoxW)>(L"user32.dll", "MessageBoxW");
  const int answer = message_box ? message_box(nullptr, prompt.c_str(), caption.c_str(),
                                               static_cast<UINT>(style) | MB_SETFOREGROUND)
                                 : 0;
  if (answer != 0) return answer;
  // A box that could not be shown counts as dismissed.
  return (style & MB_TYPEMASK) == MB_OK ? globals::kIdOk : globals::kIdCancel;
}

void note(const std::wstring& line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  const std::wstring text = line + L"\r\n";
  DWORD written = 0;
  if (GetFileType(err) == FILE_TYPE_CHAR &&
      WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    return;
  }
  // A pipe or a file gets UTF-8.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void beep() {
  static const auto message_beep =
      system_function<decltype(&MessageBeep)>(L"user32.dll", "MessageBeep");
  if (message_beep) message_beep(MB_OK);
}

}  // namespace platform
