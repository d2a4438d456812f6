// Windows message boxes: MessageBoxW itself, owned by nobody since the program has no window.
#include "platform/dialog.h"

#include <windows.h>

#include "base/box.h"

namespace platform {

int show_message_box(const std::wstring& prompt, int style,
                     const std::optional<std::wstring>& title) {
  const std::wstring& caption = title ? *title : globals::kAppTitle;
  // Without a window of our own, a box raised from a scheduled start or a shortcut would
  // easily open behind the window the user is working in; MB_SETFOREGROUND brings it to the
  // front. MB_TOPMOST is left out on purpose: a reminder must not cover everything else.
  const int answer = MessageBoxW(nullptr, prompt.c_str(), caption.c_str(),
                                 static_cast<UINT>(style) | MB_SETFOREGROUND);
  if (answer != 0) return answer;
  // A box that could not be shown counts as dismissed.
  return (style & MB_TYPEMASK) == MB_OK ? globals::kIdOk : globals::kIdCancel;
}

void beep() { MessageBeep(MB_OK); }

}  // namespace platform
