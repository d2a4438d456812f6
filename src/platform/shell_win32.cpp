/*
 * Starts programs and copies files through the Windows API, and throws failures as
 * globals::Failure with the system's text. run_and_wait handles the calling thread's window
 * messages while it waits, so window procedures of that thread can run before it returns.
 */
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/failure.h"
#include "platform/program.h"
#include "platform/shell.h"

namespace platform {
namespace {

[[noreturn]] void fail(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the text, hence LocalFree below; text stays null when there is no message
  // for the code.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring description = text ? text : L"System error " + std::to_wstring(error);
  if (text) LocalFree(text);
  while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r'))
    description.pop_back();
  throw globals::Failure(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                             ? globals::kErrFileNotFound
                             : globals::kErrInvalidCall,
                         description);
}

}  // namespace

void open_document(const std::wstring& path) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute tells success with a value above 32; the failures carry no last error.
  if (result <= 32) {
    // No program for .ini files: Notepad is on every Windows.
    const std::wstring args = L"\"" + path + L"\"";
    // The quotes keep a path with spaces together as one argument.
    const auto again = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", L"notepad.exe", args.c_str(), nullptr, SW_SHOWNORMAL));
    if (again <= 32) fail(ERROR_NO_ASSOCIATION);
  }
}

std::wstring sibling_program(const std::wstring& base_name) {
  return program_directory() + L"\\" + base_name + L".exe";
}

int run_and_wait(const std::wstring& program) {
  // CreateProcessW may write into the command line, so it gets a modifiable string of its own.
  std::wstring line = L"\"" + program + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    fail(GetLastError());
  CloseHandle(pi.hThread);
  // The window of the view keeps painting while the run asks its questions.
  for (;;) {
    // WAIT_OBJECT_0 means the process has ended; WAIT_OBJECT_0 + 1 means messages have arrived.
    const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) break;
    MSG msg;
    // The queue is emptied before waiting again, because the wait does not wake for messages that
    // an earlier peek has already seen.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
  return static_cast<int>(code);
}

void create_copy(const std::wstring& source, const std::wstring& target) {
  // The search starts at index 3, past "C:\": for C:\a\b.ini it finds the backslash at 4 and makes
  // C:\a.
  for (std::size_t p = target.find_first_of(L"\\/", 3); p != std::wstring::npos;
       p = target.find_first_of(L"\\/", p + 1)) {
    if (!CreateDirectoryW(target.substr(0, p).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      fail(GetLastError());
  }
  if (source.empty()) {
    // CREATE_NEW fails when the target exists, as TRUE makes CopyFileW do below.
    const HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail(GetLastError());
    CloseHandle(h);
    return;
  }
  if (!CopyFileW(source.c_str(), target.c_str(), TRUE)) fail(GetLastError());
}

}  // namespace platform
