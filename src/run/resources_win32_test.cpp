#ifdef _WIN32
// What Windows and Explorer read from morvalen.exe itself: the version resource shown on the
// properties page, and the application manifest that decides how the process runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>

#include <string>
#include <vector>

namespace {

std::wstring exe_path() {
  std::wstring p = L"Z:" MORVALEN_EXE_PATH;  // Wine's drive Z: is the build machine's root
  for (wchar_t& c : p)
    if (c == L'/') c = L'\\';
  return p;
}

TEST(ExecutableResources, VersionResourceNamesTheProduct) {
  const std::wstring path = exe_path();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_NE(size, 0u) << GetLastError();
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1)) << "file version 1.0";
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1)) << "product version 1.0";

  struct Entry {
    const wchar_t* key;
    const wchar_t* expected;
  } entries[] = {
      {L"CompanyName", L"The Morvalen developers"},
      {L"FileDescription", L"Morvalen chore reminder"},
      {L"Comments", L"Utility for handling regularly tasks with given ini-settings."},
      {L"FileVersion", L"1.0.0"},
      {L"ProductVersion", L"1.0.0"},
      {L"ProductName", L"Morvalen"},
      {L"OriginalFilename", L"morvalen.exe"},
      {L"LegalCopyright", L"2026 The Morvalen developers"},
  };
  for (const auto& e : entries) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + e.key;
    value = nullptr;
    const std::wstring key = e.key;
    SCOPED_TRACE(std::string(key.begin(), key.end()));
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), e.expected);
  }
}

// The icon Explorer, the Start menu and the task bar show: the first icon group of the file,
// in the sizes they ask for, each one an icon the system can draw.
TEST(ExecutableResources, IconInEverySizeTheShellAsksFor) {
  HMODULE exe = LoadLibraryExW(exe_path().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr) << GetLastError();
  HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr) << "no icon group 1 in morvalen.exe";
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(exe, group)));
  ASSERT_NE(directory, nullptr);
  for (int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    HRSRC image = FindResourceW(exe, MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(image, nullptr);
    HICON icon = CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(exe, image))),
                                          SizeofResource(exe, image), TRUE, 0x00030000, size, size,
                                          LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << GetLastError();
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

std::string manifest_text() {
  HMODULE exe = LoadLibraryExW(exe_path().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (exe == nullptr) return {};
  std::string text;
  if (HRSRC res = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL data = LoadResource(exe, res))
      text.assign(static_cast<const char*>(LockResource(data)), SizeofResource(exe, res));
  }
  FreeLibrary(exe);
  return text;
}

TEST(ExecutableResources, ManifestAsksForTheUsersRightsThemesAndSharpScaling) {
  const std::string text = manifest_text();
  ASSERT_FALSE(text.empty()) << "no manifest resource in morvalen.exe";
  for (const char* part : {
           R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
           R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
           ">PerMonitorV2, PerMonitor</dpiAwareness>",
           ">true/pm</dpiAware>",
           R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
       })
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

// The manifest is read the way the loader reads it at process start: it must parse, and in
// its activation context comctl32.dll comes from the side-by-side assembly of the themed
// common controls, version 6, not the plain one in the system folder.
TEST(ExecutableResources, ManifestBringsCommonControlsSix) {
  const std::wstring path = exe_path();
  ACTCTXW request = {};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the manifest does not parse: " << GetLastError();
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  wchar_t name[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameW(comctl, name, MAX_PATH), 0u);
  std::wstring loaded = name;
  for (wchar_t& c : loaded) c = static_cast<wchar_t>(towlower(c));
  EXPECT_NE(loaded.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::wstring::npos)
      << std::string(loaded.begin(), loaded.end());
  FreeLibrary(comctl);
  DeactivateActCtx(0, cookie);
  ReleaseActCtx(context);
}

}  // namespace

#endif  // _WIN32
