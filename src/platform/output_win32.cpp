#include <windows.h>

#include "platform/output.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// The handle to write to: the one given, else the console of the parent, when it has one.
HANDLE handle_of(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h != nullptr && h != INVALID_HANDLE_VALUE) return h;
  static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
  if (!attached) return nullptr;
  h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

bool write_to(DWORD which, const std::wstring& text) {
  const HANDLE h = handle_of(which);
  if (!h) return false;
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) {
    // A console shows wide text as it is, whatever its code page.
    std::wstring lines;
    for (wchar_t c : text) {
      if (c == L'\n') lines += L'\r';
      lines += c;
    }
    DWORD written = 0;
    return WriteConsoleW(h, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
           written == lines.size();
  }
  const std::string bytes = utf8_text(text);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

}  // namespace

bool write_output(const std::wstring& text) { return write_to(STD_OUTPUT_HANDLE, text); }
bool write_error(const std::wstring& text) { return write_to(STD_ERROR_HANDLE, text); }

bool prints_answers() { return false; }

}  // namespace platform
