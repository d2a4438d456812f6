// Test-only reader of the window of morvalen-tasks.exe on a Wine desktop: it runs in the
// same Wine prefix and reads the window from outside with plain Win32 calls, as the message
// box reader does for the boxes. One command per run:
//   read <ms>           wait up to <ms> for the window to be shown and take input, then print
//                       {"title", "heading", "tables": {name: {"headers": [...], "rows":
//                       [[...], ...]}}, "buttons": [[text, enabled], ...]} (the buttons shown),
//                       or {"none": true}
//   press <text>        click the shown button with that text (its "&" left out)
//   answer <text> <ms>  wait up to <ms> for a message box (of the run the view started),
//                       click its button with that text and print {"title": ..., "text": ...}
//                       of the box, or {"none": true}
//   focus               make the window the foreground one, as a click on it would; print
//                       {"focused": <bool>, "xid": <its X window>} for keys sent with xdotool
// A list view's name is the text of the label before it ("&Tasks:" is "Tasks"). The items of
// another process's list view are read through memory allocated in that process.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "window_text.h"

namespace {

using reader::class_name;
using reader::json_string;
using reader::window_text;

std::wstring without_marks(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s)
    if (c != L'&' && c != L':') out += c;
  return out;
}

// A message to the window's thread; a thread busy with an action (the window is being filled
// again, or the editor started) answers within a few seconds or not at all, and then the
// read is given up and tried again by the test.
bool busy = false;
LRESULT send(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(wnd, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) busy = true;
  return static_cast<LRESULT>(result);
}

std::vector<HWND> children(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// The first visible top-level window of a window class.
HWND find_shown(const wchar_t* window_class) {
  struct Search {
    const wchar_t* window_class;
    HWND found;
  } search{window_class, nullptr};
  EnumWindows(
      [](HWND wnd, LPARAM out) -> BOOL {
        auto* s = reinterpret_cast<Search*>(out);
        if (IsWindowVisible(wnd) && class_name(wnd) == s->window_class) {
          s->found = wnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND find_view() { return find_shown(L"MorvalenTasksView"); }

// Memory in the window's process for one structure and its text buffer.
struct Remote {
  HANDLE process = nullptr;
  char* base = nullptr;
  static constexpr SIZE_T kSize = 8192;
  explicit Remote(HWND wnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process)
      base = static_cast<char*>(VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
  }
  ~Remote() {
    if (base) VirtualFreeEx(process, base, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
  }
  template <class T>
  void put(const T& value) { WriteProcessMemory(process, base, &value, sizeof value, nullptr); }
  wchar_t* text_buffer() { return reinterpret_cast<wchar_t*>(base + 1024); }
  std::wstring text() {
    std::vector<wchar_t> buf(1024);
    ReadProcessMemory(process, base + 1024, buf.data(), (buf.size() - 1) * sizeof(wchar_t), nullptr);
    buf.back() = 0;
    return buf.data();
  }
};

std::string table_json(HWND lv) {
  Remote remote(lv);
  if (!remote.base) return "null";
  std::string out = "{\"headers\": [";
  HWND header = reinterpret_cast<HWND>(send(lv, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = remote.text_buffer();
    item.cchTextMax = 1000;
    remote.put(item);
    send(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(remote.base));
    out += (c ? ", " : "") + json_string(remote.text());
  }
  out += "], \"rows\": [";
  const int rows = static_cast<int>(send(lv, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) {
    out += r ? ", [" : "[";
    for (int c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = remote.text_buffer();
      item.cchTextMax = 1000;
      remote.put(item);
      send(lv, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(remote.base));
      out += (c ? ", " : "") + json_string(remote.text());
    }
    out += "]";
  }
  return out + "]}";
}

int read(DWORD wait_ms) {
  const DWORD start = GetTickCount();
  HWND view = nullptr;
  while (GetTickCount() - start < wait_ms) {
    view = find_view();
    if (view && IsWindowEnabled(view)) break;
    view = nullptr;
    Sleep(50);
  }
  if (!view) {
    std::printf("{\"none\": true}\n");
    return 0;
  }
  Sleep(100);  // let a refresh that has just begun finish filling the lists
  std::string heading, tables, buttons;
  std::wstring label;
  for (HWND c : children(view)) {
    if (!IsWindowVisible(c)) continue;
    const std::wstring cls = class_name(c);
    if (cls == L"Static") {
      if (heading.empty()) {
        heading = json_string(window_text(c));
      } else {
        label = without_marks(window_text(c));
      }
    } else if (cls == WC_LISTVIEWW) {
      tables += (tables.empty() ? "" : ", ") + json_string(label) + ": " + table_json(c);
    } else if (cls == L"Button") {
      buttons += std::string(buttons.empty() ? "" : ", ") + "[" +
                 json_string(without_marks(window_text(c))) + ", " +
                 (IsWindowEnabled(c) ? "true" : "false") + "]";
    }
  }
  if (busy) {
    std::printf("{\"none\": true, \"busy\": true}\n");
    return 0;
  }
  std::printf("{\"title\": %s, \"heading\": %s, \"tables\": {%s}, \"buttons\": [%s]}\n",
              json_string(window_text(view)).c_str(), heading.empty() ? "\"\"" : heading.c_str(),
              tables.c_str(), buttons.c_str());
  return 0;
}

int press(const std::wstring& name) {
  HWND view = find_view();
  if (!view) return 1;
  for (HWND c : children(view)) {
    if (IsWindowVisible(c) && class_name(c) == L"Button" && without_marks(window_text(c)) == name) {
      PostMessageW(view, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), BN_CLICKED),
                   reinterpret_cast<LPARAM>(c));
      std::printf("{\"pressed\": %s}\n", json_string(name).c_str());
      return 0;
    }
  }
  return 1;
}

int answer(const std::wstring& name, DWORD wait_ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < wait_ms) {
    const HWND box = find_shown(L"#32770");
    if (box) {
      std::wstring text;
      HWND button = nullptr;
      for (HWND c : children(box)) {
        const std::wstring cls = class_name(c);
        if (cls == L"Static" && !window_text(c).empty()) text = window_text(c);
        // A box whose buttons do not answer yet (just shown) is clicked once they do.
        if (cls == L"Button" && without_marks(window_text(c)) == name && IsWindowEnabled(c))
          button = c;
      }
      if (button) {
        PostMessageW(button, BM_CLICK, 0, 0);
        std::printf("{\"title\": %s, \"text\": %s}\n", json_string(window_text(box)).c_str(),
                    json_string(text).c_str());
        return 0;
      }
    }
    Sleep(50);
  }
  std::printf("{\"none\": true}\n");
  return 0;
}

int focus() {
  HWND view = find_view();
  if (!view) return 1;
  bool done = false;
  for (int tries = 0; tries < 100 && !done; ++tries) {
    if (GetForegroundWindow() == view) {
      done = true;
    } else {
      SetForegroundWindow(view);  // takes effect once the window's thread has seen it
      Sleep(10);
    }
  }
  const auto xid = reinterpret_cast<ULONG_PTR>(GetPropW(view, L"__wine_x11_whole_window"));
  std::printf("{\"focused\": %s, \"xid\": %llu}\n", done ? "true" : "false",
              static_cast<unsigned long long>(xid));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wstring(argv[1]) == L"read") return read(static_cast<DWORD>(_wtoi(argv[2])));
  if (argc >= 3 && std::wstring(argv[1]) == L"press") return press(argv[2]);
  if (argc >= 2 && std::wstring(argv[1]) == L"focus") return focus();
  if (argc >= 4 && std::wstring(argv[1]) == L"answer")
    return answer(argv[2], static_cast<DWORD>(_wtoi(argv[3])));
  std::fprintf(stderr, "usage: view_reader read <ms> | press <text>\n");
  return 2;
}
