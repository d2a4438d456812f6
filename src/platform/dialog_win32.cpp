// Windows message boxes: MessageBoxW itself, owned by nobody since the program has no window.
// user32 is loaded with the first box or beep, so that a run that shows none never loads it.
#include "platform/dialog.h"

#include <windows.h>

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

void write_log_line(const std::wstring&) {}

void beep() {
  static const auto message_beep =
      system_function<decltype(&MessageBeep)>(L"user32.dll", "MessageBeep");
  if (message_beep) message_beep(MB_OK);
}

}  // namespace platform
