// Windows message boxes: MessageBoxW itself, owned by nobody since the program has no window.
// user32 is loaded with the first box or beep, so that a run that shows none never loads it.
//
// A reminder comes when it is due, not when the user expects it, so the box never answers by
// accident: its buttons come alive only a second after it became the foreground window and go
// dead again whenever it stops being it, so keys and clicks meant for another window, or
// typed on before the user saw the box, answer nothing (a key already held down counts only
// once let go, and while keys keep coming the second starts again). The box asks for no foreground of its own (no MB_SETFOREGROUND) and stays
// an ordinary window (no MB_TOPMOST): where the system's foreground rules let it come to the
// front it does, and where they do not, the task bar button flashes and the typing goes on
// in the window the user is in.
#include "platform/dialog.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/box.h"
#include "platform/system_library_win32.h"

namespace platform {
namespace {

// How long the box must have been the foreground window before its buttons answer, and how
// often that is looked at (the foreground can change without a message to this thread).
constexpr DWORD kSettleMs = 1000;
constexpr UINT kLookMs = 50;
constexpr UINT_PTR kLookTimer = 0x4D56;  // "MV"

// The few user32 calls the guard needs, looked up with the first box.
struct User32 {
  decltype(&MessageBoxW) message_box = fn<decltype(&MessageBoxW)>("MessageBoxW");
  decltype(&SetWindowsHookExW) set_hook = fn<decltype(&SetWindowsHookExW)>("SetWindowsHookExW");
  decltype(&UnhookWindowsHookEx) unhook = fn<decltype(&UnhookWindowsHookEx)>("UnhookWindowsHookEx");
  decltype(&CallNextHookEx) next_hook = fn<decltype(&CallNextHookEx)>("CallNextHookEx");
  decltype(&GetClassNameW) class_name = fn<decltype(&GetClassNameW)>("GetClassNameW");
  decltype(&EnumChildWindows) children = fn<decltype(&EnumChildWindows)>("EnumChildWindows");
  decltype(&EnableWindow) enable = fn<decltype(&EnableWindow)>("EnableWindow");
  decltype(&SetTimer) set_timer = fn<decltype(&SetTimer)>("SetTimer");
  decltype(&KillTimer) kill_timer = fn<decltype(&KillTimer)>("KillTimer");
  decltype(&SetWindowLongPtrW) set_long = fn<decltype(&SetWindowLongPtrW)>("SetWindowLongPtrW");
  decltype(&CallWindowProcW) call_proc = fn<decltype(&CallWindowProcW)>("CallWindowProcW");
  decltype(&SendMessageW) send = fn<decltype(&SendMessageW)>("SendMessageW");
  decltype(&GetDlgItem) item = fn<decltype(&GetDlgItem)>("GetDlgItem");
  decltype(&SetFocus) set_focus = fn<decltype(&SetFocus)>("SetFocus");
  decltype(&GetForegroundWindow) foreground = fn<decltype(&GetForegroundWindow)>("GetForegroundWindow");
  decltype(&GetKeyState) key_state = fn<decltype(&GetKeyState)>("GetKeyState");

  bool complete() const {
    return message_box && set_hook && unhook && next_hook && class_name && children && enable &&
           set_timer && kill_timer && set_long && call_proc && send && item && set_focus && foreground &&
           key_state;
  }

 private:
  template <class F>
  static F fn(const char* name) {
    return system_function<F>(L"user32.dll", name);
  }
};

const User32& user32() {
  static const User32 functions;
  return functions;
}

// The box being shown on this thread (one at a time: a box is modal).
struct Guard {
  HWND box = nullptr;
  WNDPROC box_proc = nullptr;
  bool alive = false;
  bool in_front = false;     // the foreground window
  DWORD in_front_since = 0;  // since when (GetTickCount), or since the last key typed into it
  HHOOK activation = nullptr;
  HHOOK keyboard = nullptr;
  std::vector<WPARAM> held;  // keys that went down while the buttons were dead
};

thread_local Guard guard;

void set_buttons(HWND box, bool alive) {
  user32().children(
      box,
      [](HWND child, LPARAM alive) -> BOOL {
        wchar_t name[16] = {};
        user32().class_name(child, name, 16);
        if (lstrcmpiW(name, L"Button") == 0) user32().enable(child, alive != 0);
        return TRUE;
      },
      alive ? 1 : 0);
}

void set_alive(bool alive) {
  guard.alive = alive;
  set_buttons(guard.box, alive);
  if (alive) {
    // The default button gets the keyboard back, as when the box came up.
    const LRESULT id = user32().send(guard.box, DM_GETDEFID, 0, 0);
    if (HIWORD(id) == DC_HASDEFID)
      if (HWND button = user32().item(guard.box, LOWORD(id))) user32().set_focus(button);
  }
}

LRESULT CALLBACK box_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == kLookTimer) {
        if (user32().foreground() != hwnd) {
          guard.in_front = false;
          if (guard.alive) set_alive(false);
        } else if (!guard.in_front) {
          guard.in_front = true;
          guard.in_front_since = GetTickCount();
        } else if (!guard.alive && GetTickCount() - guard.in_front_since >= kSettleMs) {
          set_alive(true);
        }
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        guard.in_front = false;
        set_alive(false);
      }
      break;
    case WM_COMMAND:  // a button, Enter, Escape or a mnemonic
    case WM_CLOSE:
      if (!guard.alive) return 0;
      break;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE && !guard.alive) return 0;
      break;
    default:
      break;
  }
  return user32().call_proc(guard.box_proc, hwnd, message, wparam, lparam);
}

// Takes the box over as it is created, before it is shown.
LRESULT CALLBACK on_window_event(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && !guard.box) {
    const auto* created = reinterpret_cast<const CBT_CREATEWNDW*>(lparam);
    const LPCWSTR cls = created->lpcs->lpszClass;
    // The dialog class is the atom #32770.
    if (IS_INTRESOURCE(cls) && reinterpret_cast<ULONG_PTR>(cls) == 0x8002) {
      guard.box = reinterpret_cast<HWND>(wparam);
      guard.box_proc = reinterpret_cast<WNDPROC>(
          user32().set_long(guard.box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&box_proc)));
      user32().set_timer(guard.box, kLookTimer, kLookMs, nullptr);
    }
  } else if (code == HCBT_ACTIVATE && reinterpret_cast<HWND>(wparam) == guard.box && guard.box &&
             !guard.alive) {
    set_buttons(guard.box, false);
  }
  return user32().next_hook(guard.activation, code, wparam, lparam);
}

// Keys of this thread: a key that went down while the box was not ready answers nothing,
// not even as it repeats afterwards.
LRESULT CALLBACK on_key(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && guard.box) {
    const bool up = (lparam & (1u << 31)) != 0;
    const auto found = std::find(guard.held.begin(), guard.held.end(), wparam);
    if (up) {
      if (found != guard.held.end()) {
        guard.held.erase(found);
        return 1;
      }
    } else if (!guard.alive && wparam == 'C' && user32().key_state(VK_CONTROL) < 0) {
      // Ctrl+C copies the box, answering nothing.
    } else if (!guard.alive || found != guard.held.end()) {
      // Modifiers pass: Alt held early still makes Alt and a letter later.
      if (wparam != VK_MENU && wparam != VK_SHIFT && wparam != VK_CONTROL && found == guard.held.end())
        guard.held.push_back(wparam);
      if (wparam != VK_MENU && wparam != VK_SHIFT && wparam != VK_CONTROL) {
        // Someone typing on into the box has not read it yet: the second starts again.
        if (!guard.alive) guard.in_front_since = GetTickCount();
        return 1;
      }
    }
  }
  return user32().next_hook(guard.keyboard, code, wparam, lparam);
}

}  // namespace

int show_message_box(const std::wstring& prompt, int style,
                     const std::optional<std::wstring>& title) {
  const std::wstring& caption = title ? *title : globals::kAppTitle;
  const User32& u = user32();
  int answer = 0;
  if (u.message_box) {
    const bool guarded = u.complete();
    if (guarded) {
      guard = Guard{};
      const DWORD thread = GetCurrentThreadId();
      guard.activation = u.set_hook(WH_CBT, &on_window_event, nullptr, thread);
      guard.keyboard = u.set_hook(WH_KEYBOARD, &on_key, nullptr, thread);
    }
    answer = u.message_box(nullptr, prompt.c_str(), caption.c_str(), static_cast<UINT>(style));
    if (guarded) {
      if (guard.activation) u.unhook(guard.activation);
      if (guard.keyboard) u.unhook(guard.keyboard);
      guard = Guard{};
    }
  }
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
