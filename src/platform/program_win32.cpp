// Windows facts about the running executable: its module file and its version resource.
//
// "The executable" is the module that holds this code. In the normal run that is
// morvalen.exe itself; should the logic ever be loaded into another host, the host's name
// does not leak into our texts and the hosted-run test sees the difference.
#include "platform/program.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/failure.h"
#include "platform/encoding.h"
#include "platform/system_error_win32.h"
#include "platform/system_library_win32.h"

namespace platform {
namespace {

HMODULE own_module() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&own_module), &module))
    return nullptr;  // the process's main executable
  return module;
}

std::wstring module_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(own_module(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) fail_with_system_error(GetLastError());
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring file_name_of(const std::wstring& path) {
  const std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

}  // namespace

std::wstring program_directory() {
  const std::wstring path = module_path();
  const std::size_t sep = path.find_last_of(L"\\/");
  if (sep == std::wstring::npos)
    throw globals::Failure(globals::kErrInvalidCall, L"The program directory is unknown");
  std::wstring dir = path.substr(0, sep);
  // A drive root keeps its backslash: "C:\", not "C:", which would mean the current
  // directory of drive C.
  if (dir.size() == 2 && dir[1] == L':') dir += L'\\';
  return dir;
}

std::wstring executable_base_name() {
  std::wstring name = file_name_of(module_path());
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

VersionInfo version_info() {
  // version.dll is only needed for the help box and the version texts: loaded when asked.
  static const auto GetFileVersionInfoSizeW =
      system_function<decltype(&::GetFileVersionInfoSizeW)>(L"version.dll",
                                                              "GetFileVersionInfoSizeW");
  static const auto GetFileVersionInfoW =
      system_function<decltype(&::GetFileVersionInfoW)>(L"version.dll", "GetFileVersionInfoW");
  static const auto VerQueryValueW =
      system_function<decltype(&::VerQueryValueW)>(L"version.dll", "VerQueryValueW");
  if (!GetFileVersionInfoSizeW || !GetFileVersionInfoW || !VerQueryValueW)
    fail_with_system_error(GetLastError());

  const std::wstring path = module_path();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) fail_with_system_error(GetLastError());
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) fail_with_system_error(GetLastError());

  VersionInfo info;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    throw globals::Failure(globals::kErrInvalidCall, L"The version information holds no file version");
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  info.major = HIWORD(fixed->dwFileVersionMS);
  info.minor = LOWORD(fixed->dwFileVersionMS);

  struct Translation {
    WORD language;
    WORD code_page;
  };
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
      length < sizeof(Translation))
    throw globals::Failure(globals::kErrInvalidCall, L"The version information holds no translation");
  const auto* translation = static_cast<const Translation*>(value);
  wchar_t prefix[64];
  std::swprintf(prefix, sizeof prefix / sizeof prefix[0], L"\\StringFileInfo\\%04x%04x\\",
                translation->language, translation->code_page);

  auto string_value = [&](const wchar_t* key) {
    const std::wstring query = std::wstring(prefix) + key;
    void* text = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &text, &chars) || text == nullptr)
      throw globals::Failure(globals::kErrInvalidCall,
                             std::wstring(L"The version information holds no ") + key);
    std::wstring s(static_cast<const wchar_t*>(text), chars);
    // The length counts the closing NUL.
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
  };
  info.product_name = string_value(L"ProductName");
  // The help's line about the program; FileDescription is the short name the task manager
  // and Explorer show.
  info.description = string_value(L"Comments");
  info.copyright = string_value(L"LegalCopyright");
  return info;
}

std::wstring command_line_arguments() {
  const std::wstring line = GetCommandLineW();
  std::size_t i = 0;
  // The program's own path comes first, quoted when it holds blanks; the system ends it at
  // the closing quote or the first blank.
  if (i < line.size() && line[i] == L'"') {
    const std::size_t close = line.find(L'"', 1);
    i = close == std::wstring::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  }
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  return line.substr(i);
}

bool is_hosted_run() {
  try {
    const std::string name = to_system(executable_base_name() + L".exe");
    return GetModuleHandleA(name.c_str()) == nullptr;
  } catch (...) {
    // This test reports nothing; when in doubt we are our own executable.
    return false;
  }
}

wchar_t path_separator() { return L'\\'; }

// Windows programs keep this program's settings beside the executable (the installer puts
// it in a folder of the user's own), so there is no second place to look.
std::wstring user_config_directory() { return {}; }

}  // namespace platform
