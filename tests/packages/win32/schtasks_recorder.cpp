// Test-only stand-in for schtasks.exe in a Wine prefix, never installed. Wine's own Task
// Scheduler keeps a registered task's name and settings but writes neither its triggers nor
// its principal nor its action back, so the setup's test puts this in its place to see the
// task exactly as the setup hands it over: each call's arguments are appended, one per line,
// to C:\schtasks-calls.txt (UTF-16 LE), and the file named after /XML is copied to
// C:\schtasks-task-<size of the log before the call>.xml.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  HANDLE log = CreateFileW(L"C:\\schtasks-calls.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 1;
  LARGE_INTEGER size = {};
  GetFileSizeEx(log, &size);
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L"\t" : L"") + std::wstring(argv[i]);
  line += L"\r\n";
  DWORD written = 0;
  WriteFile(log, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(log);
  // Named after the log's size before this call: one name per call, in order.
  const std::wstring number = std::to_wstring(size.QuadPart);
  for (int i = 1; i + 1 < argc; ++i) {
    if (lstrcmpiW(argv[i], L"/XML") == 0) {
      const std::wstring copy = L"C:\\schtasks-task-" + number + L".xml";
      if (!CopyFileW(argv[i + 1], copy.c_str(), FALSE)) return 1;
    }
  }
  return 0;
}
