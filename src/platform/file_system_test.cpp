#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/failure.h"
#include "base/oledate.h"
#include "support/fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

using testing_support::TempDirTest;

// Changes the working directory for one test and puts it back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// Sets a file's modification time to a local wall-clock moment and its access time to
// another one, so that a reader that takes the wrong one (or UTC) is caught.
void set_times(const std::wstring& path, const oledate::CivilTime& modified,
               const oledate::CivilTime& accessed) {
#ifdef _WIN32
  auto to_file_time = [](const oledate::CivilTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.millisecond);
    FILETIME local, utc;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &local));
    EXPECT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    return utc;
  };
  const FILETIME write = to_file_time(modified);
  const FILETIME access = to_file_time(accessed);
  HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, nullptr, &access, &write));
  CloseHandle(h);
#else
  auto to_timespec = [](const oledate::CivilTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    timespec ts{};
    ts.tv_sec = std::mktime(&tm);
    ts.tv_nsec = t.millisecond * 1000000L + 400000L;  // sub-millisecond rest is dropped
    return ts;
  };
  const timespec times[2] = {to_timespec(accessed), to_timespec(modified)};
  ASSERT_EQ(utimensat(AT_FDCWD, std::filesystem::path(path).c_str(), times, 0), 0);
#endif
}

// The present local time from the system clock, independent of the code under test. (The
// C library of Windows would follow a TZ variable of its own; the system's local time is
// what files are shown in there.)
double system_now() {
#ifdef _WIN32
  SYSTEMTIME st;
  GetLocalTime(&st);
  return oledate::from_civil({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0});
#else
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return oledate::from_civil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                              local.tm_min, local.tm_sec, 0});
#endif
}

void expect_file_not_found(const std::wstring& path) {
  try {
    platform::last_write_time(path);
    ADD_FAILURE() << "no failure for " << std::filesystem::path(path).string();
  } catch (const globals::Failure& f) {
    EXPECT_EQ(f.number(), globals::kErrFileNotFound) << std::filesystem::path(path).string();
  }
}

#ifndef _WIN32
// A time zone away from UTC for one test, given as a POSIX rule so that it needs no zone
// database: a reader that forgot the conversion to local time cannot pass by luck.
class InTimeZone {
 public:
  explicit InTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~InTimeZone() {
    if (saved_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", saved_.c_str(), 1);
    tzset();
  }

 private:
  std::string saved_;
};
#endif

class PlatformFiles : public TempDirTest {};

TEST_F(PlatformFiles, IsRegularFileOnlyForFiles) {
  const std::wstring file = write_file(L"a file.txt", "x");
  std::filesystem::create_directory(dir() / "sub");
  EXPECT_TRUE(platform::is_regular_file(file));
  EXPECT_FALSE(platform::is_regular_file(path(L"sub")));
  EXPECT_FALSE(platform::is_regular_file(dir().wstring()));
  EXPECT_FALSE(platform::is_regular_file(path(L"missing.txt")));
  EXPECT_FALSE(platform::is_regular_file(L""));
}

TEST_F(PlatformFiles, RelativePathsAndCurrentDirectory) {
  write_file(L"here.txt", "x");
  std::filesystem::create_directory(dir() / "sub");
  InDirectory in(dir());
  EXPECT_TRUE(platform::is_regular_file(L"here.txt"));
  EXPECT_FALSE(platform::is_regular_file(L"sub"));
  EXPECT_FALSE(platform::is_regular_file(L"missing.txt"));

  const std::wstring cwd = platform::current_directory();
  EXPECT_TRUE(std::filesystem::equivalent(cwd, dir())) << std::filesystem::path(cwd).string();
  ASSERT_FALSE(cwd.empty());
  EXPECT_NE(cwd.back(), L'/');
  EXPECT_NE(cwd.back(), L'\\');
  EXPECT_GT(platform::last_write_time(L"here.txt"), 0.0);
}

TEST_F(PlatformFiles, CurrentDirectoryKeepsTheSeparatorOnlyAtTheRoot) {
  const std::filesystem::path root = dir().root_path();
  InDirectory in(root);
  EXPECT_EQ(platform::current_directory(), root.wstring());
#ifdef _WIN32
  EXPECT_EQ(platform::current_directory().size(), 3u);  // "C:\"
#else
  EXPECT_EQ(platform::current_directory(), L"/");
#endif
}

TEST_F(PlatformFiles, LastWriteTimeIsTheLocalModificationTime) {
#ifndef _WIN32
  InTimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
#endif
  const std::wstring file = write_file(L"ref.dat", "x");
  const oledate::CivilTime modified{2006, 5, 12, 10, 30, 15, 250};
  set_times(file, modified, {2010, 1, 2, 3, 4, 5, 0});
  EXPECT_DOUBLE_EQ(platform::last_write_time(file), oledate::from_civil(modified));

  const oledate::CivilTime winter{2019, 12, 31, 23, 59, 59, 999};
  set_times(file, winter, {2010, 1, 2, 3, 4, 5, 0});
  EXPECT_DOUBLE_EQ(platform::last_write_time(file), oledate::from_civil(winter));
}

TEST_F(PlatformFiles, LastWriteTimeOfAFileWrittenNow) {
  const double before = system_now();
  const std::wstring file = write_file(L"now.dat", "x");
  const double written = platform::last_write_time(file);
  const double after = system_now();
  const double second = 1.0 / 86400;
  EXPECT_GE(written, before - 2 * second);
  EXPECT_LE(written, after + 2 * second);
}

TEST_F(PlatformFiles, LastWriteTimeOfNothingIsFileNotFound) {
  expect_file_not_found(path(L"missing.dat"));
  expect_file_not_found(path(L"no dir") + L"/missing.dat");
  expect_file_not_found(L"");
}

}  // namespace
