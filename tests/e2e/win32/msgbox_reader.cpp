// Test-only reader of the message boxes on a Wine desktop: it runs in the same Wine prefix as
// the program under test and reports each message box window (class #32770) with plain Win32
// calls: its title, its text, its buttons with their places, and the icon it shows.
//
// It answers one command per line on standard input, one JSON line per answer:
//   next <hwnd> <ms>   wait up to <ms> for a visible box other than <hwnd> (0: any box);
//                      answers {"box": {...}} or {"none": true, "alive": <is hwnd still shown>}
//   focus <hwnd>       make that box the foreground window; answers {"focused": <bool>}
//   ready <hwnd> <ms>  wait up to <ms> until every button of that box is enabled (a box's
//                      buttons answer only a moment after it came to the foreground);
//                      answers {"ready": <bool>}
//   quit
// The icon is told by its pixels: the box's icon is read from the screen and compared with
// the four system icons drawn the same way, since another process's icon handle cannot be
// inspected. A box is reported once its icon is told, so it has been painted by then.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "window_text.h"

namespace {

using reader::class_name;
using reader::json_string;
using reader::window_text;

std::vector<HWND> children(HWND parent) {
  std::vector<HWND> out;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

std::vector<HWND> boxes() {
  std::vector<HWND> out;
  EnumWindows(
      [](HWND hwnd, LPARAM list) -> BOOL {
        if (IsWindowVisible(hwnd) && class_name(hwnd) == L"#32770")
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// The pixels of a screen rectangle, as 0x00RRGGBB values row by row.
std::vector<DWORD> pixels(HDC source, int x, int y, int w, int h) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(source);
  HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, source, x, y, SRCCOPY);
  GdiFlush();
  std::vector<DWORD> out(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + w * h);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  for (DWORD& p : out) p &= 0xFFFFFF;
  return out;
}

// A system icon drawn at w x h over the colour bg, the way a static icon control draws it.
std::vector<DWORD> reference(LPCWSTR id, int w, int h, COLORREF bg) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all = {0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(bg);
  FillRect(mem, &all, brush);
  DeleteObject(brush);
  DrawIconEx(mem, 0, 0, LoadIconW(nullptr, id), w, h, 0, nullptr, DI_NORMAL);
  std::vector<DWORD> out = pixels(mem, 0, 0, w, h);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return out;
}

bool close_colour(DWORD a, DWORD b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 12 || d < -12) return false;
  }
  return true;
}

bool blank(const std::vector<DWORD>& shown, COLORREF bg) {
  const DWORD rgb = ((bg & 0xFF) << 16) | (bg & 0xFF00) | ((bg >> 16) & 0xFF);
  for (DWORD p : shown)
    if (!close_colour(p, rgb)) return false;
  return true;
}

// The dialog's own background, just left of a control.
COLORREF background_left_of(const RECT& r) {
  HDC screen = GetDC(nullptr);
  const COLORREF bg = GetPixel(screen, r.left - 2, (r.top + r.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return bg;
}

std::vector<DWORD> shown_pixels(const RECT& r) {
  HDC screen = GetDC(nullptr);
  std::vector<DWORD> out = pixels(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  return out;
}

// "blank" while the icon control shows only the background (no icon, or not painted yet).
const char* icon_kind(HWND icon) {
  RECT r;
  GetWindowRect(icon, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return "blank";
  const std::vector<DWORD> shown = shown_pixels(r);
  const COLORREF bg = background_left_of(r);
  if (blank(shown, bg)) return "blank";
  struct Kind {
    LPCWSTR id;
    const char* name;
  };
  const Kind kinds[] = {{IDI_HAND, "error"},
                        {IDI_QUESTION, "question"},
                        {IDI_EXCLAMATION, "warning"},
                        {IDI_ASTERISK, "information"}};
  const char* best = "unknown";
  std::size_t best_hits = 0;
  for (const Kind& k : kinds) {
    const std::vector<DWORD> ref = reference(k.id, w, h, bg);
    std::size_t hits = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) hits += close_colour(shown[i], ref[i]);
    if (hits > best_hits) best_hits = hits, best = k.name;
  }
  // Anything short of a near-perfect match is no icon we know (or one half painted).
  return best_hits * 100 >= shown.size() * 95 ? best : "unknown";
}

struct Reading {
  std::string json;
  bool settled;  // the icon is told for sure
};

Reading describe(HWND box, DWORD shown_for) {
  RECT br;
  GetWindowRect(box, &br);
  const auto xid = reinterpret_cast<ULONG_PTR>(GetPropW(box, L"__wine_x11_whole_window"));
  std::string out = "{\"hwnd\": \"" + std::to_string(reinterpret_cast<ULONG_PTR>(box)) +
                    "\", \"xid\": " + std::to_string(xid) + ", \"title\": " +
                    json_string(window_text(box)) + ", \"rect\": [" + std::to_string(br.left) +
                    ", " + std::to_string(br.top) + ", " + std::to_string(br.right) + ", " +
                    std::to_string(br.bottom) + "]";
  std::string text = "null", icon = "null", buttons;
  bool settled = true;
  std::vector<std::pair<LONG, std::string>> found;
  for (HWND c : children(box)) {
    if (!IsWindowVisible(c)) continue;
    const std::wstring cls = class_name(c);
    RECT r;
    GetWindowRect(c, &r);
    if (cls == L"Button") {
      found.push_back({r.left, "{\"text\": " + json_string(window_text(c)) +
                                   ", \"enabled\": " + (IsWindowEnabled(c) ? "true" : "false") +
                                   ", \"x\": " + std::to_string((r.left + r.right) / 2) +
                                   ", \"y\": " + std::to_string((r.top + r.bottom) / 2) + "}"});
    } else if (cls == L"Static") {
      if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        // The handle says whether there is an icon; only the pixels say which one.
        DWORD_PTR handle = 0;
        SendMessageTimeoutW(c, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &handle);
        if (!handle) continue;
        const std::string kind = icon_kind(c);
        // Blank: not painted yet. Unknown: half painted, or an icon we do not know.
        icon = "\"" + (kind == "blank" ? std::string("unknown") : kind) + "\"";
        settled = (kind != "blank" && kind != "unknown") || shown_for > 2000;
      } else {
        text = json_string(window_text(c));
      }
    }
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& b : found) buttons += (buttons.empty() ? "" : ", ") + b.second;
  return {out + ", \"text\": " + text + ", \"icon\": " + icon + ", \"buttons\": [" + buttons + "]}",
          settled};
}

void say(const std::string& line) {
  const std::string l = line + "\n";
  DWORD written = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  WriteFile(out, l.data(), static_cast<DWORD>(l.size()), &written, nullptr);
  FlushFileBuffers(out);
}

bool read_line(std::string& line) {
  line.clear();
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    char c;
    DWORD got = 0;
    if (!ReadFile(in, &c, 1, &got, nullptr) || got == 0) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

}  // namespace

int main() {
  std::string line;
  HWND seen = nullptr;
  DWORD seen_at = 0;
  while (read_line(line)) {
    unsigned long long last = 0, ms = 0;
    if (std::sscanf(line.c_str(), "focus %llu", &last) == 1) {
      // Makes the box the window that takes the keyboard, as a click on it would.
      const HWND box = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(last));
      bool done = false;
      for (int tries = 0; tries < 100 && !done; ++tries) {
        if (GetForegroundWindow() == box) {
          done = true;
        } else {
          SetForegroundWindow(box);  // takes effect once the box's thread has seen it
          Sleep(10);
        }
      }
      say(std::string("{\"focused\": ") + (done ? "true" : "false") + "}");
      continue;
    }
    if (std::sscanf(line.c_str(), "ready %llu %llu", &last, &ms) == 2) {
      const HWND box = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(last));
      const DWORD start = GetTickCount();
      bool ready = false;
      while (!ready && IsWindow(box)) {
        ready = true;
        for (HWND c : children(box))
          if (IsWindowVisible(c) && class_name(c) == L"Button" && !IsWindowEnabled(c)) ready = false;
        if (ready || GetTickCount() - start >= ms) break;
        Sleep(15);
      }
      say(std::string("{\"ready\": ") + (ready ? "true" : "false") + "}");
      continue;
    }
    if (std::sscanf(line.c_str(), "next %llu %llu", &last, &ms) != 2) break;
    const HWND previous = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(last));
    const DWORD start = GetTickCount();
    std::string answer;
    for (;;) {
      for (HWND b : boxes()) {
        if (b == previous) continue;
        if (b != seen) seen = b, seen_at = GetTickCount();
        const Reading r = describe(b, GetTickCount() - seen_at);
        if (r.settled) answer = "{\"box\": " + r.json + "}";
        break;
      }
      if (!answer.empty()) break;
      if (GetTickCount() - start >= ms) {
        const bool alive = previous && IsWindow(previous) && IsWindowVisible(previous);
        answer = std::string("{\"none\": true, \"alive\": ") + (alive ? "true" : "false") + "}";
        break;
      }
      Sleep(15);
    }
    say(answer);
  }
  return 0;
}
