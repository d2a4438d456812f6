// The Windows private-profile calls on UTF-8 files, which our engine reads and writes there:
// a write is refused where the system functions refuse one (a read-only file, a file another
// program holds), and leaves the file as it was; other files stay the system's.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "platform/encoding.h"
#include "platform/private_profile.h"
#include "support/fixture.h"

namespace {

class ProfileWin32 : public testing_support::TempDirTest {};

const std::string kUtf8 = "; \xC3\x9C" "bungen\r\n[\xC3\x9C" "bung]\r\nDateType=day\r\n\r\n"
                          "DateRemind=2020-01-02\r\n";

TEST_F(ProfileWin32, Utf8FileIsReadAndWrittenAsUtf8) {
  const std::string path = write_bytes("morvalen.ini", kUtf8);
  EXPECT_EQ(platform::profile_section_names(path, 2000), "\xC3\x9C" "bung" + std::string(1, '\0'));
  EXPECT_EQ(platform::profile_string(path, "\xC3\xBC" "BUNG", "datetype", "", 150), "day");
  ASSERT_TRUE(platform::profile_write_string(path, "\xC3\xBC" "bung", "DateRemind", "14.05.2026"));
  // Only the value changed: the blank line stays, which the system's writer would drop.
  std::string expected = kUtf8;
  expected.replace(expected.find("2020-01-02"), 10, "14.05.2026");
  EXPECT_EQ(read_bytes(path), expected);
}

TEST_F(ProfileWin32, Utf8WriteIsRefusedWhereTheSystemRefusesOne) {
  const std::string path = write_bytes("morvalen.ini", kUtf8);
  const std::wstring wide = platform::from_system(path);

  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(platform::profile_write_string(path, "\xC3\x9C" "bung", "DateRemind", "x"));
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(read_bytes(path), kUtf8);

  // Another program holds the file and lets nobody write: the write waits a few seconds for
  // it, then gives up.
  HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::profile_write_string(path, "\xC3\x9C" "bung", "DateRemind", "x"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  CloseHandle(held);
  EXPECT_EQ(read_bytes(path), kUtf8);

  // Once it lets go, the write goes through.
  EXPECT_TRUE(platform::profile_write_string(path, "\xC3\x9C" "bung", "DateRemind", "x"));
  EXPECT_NE(read_bytes(path).find("\r\nDateRemind=x\r\n"), std::string::npos);
}

TEST_F(ProfileWin32, ChangedEncodingIsSeenAtOnce) {
  // The same path, first an ANSI file, then (same size, same second) a UTF-8 one: each read
  // follows the bytes now in the file.
  const std::string ansi = "[\xDC" "bung]\r\nk=\xFC\r\n";
  const std::string path = write_bytes("morvalen.ini", ansi);
  EXPECT_EQ(platform::profile_string(path, "\xC3\x9C" "bung", "k", "", 150), "\xC3\xBC");
  write_bytes("morvalen.ini", "[\xC3\x9C" "bung]\r\nk=\xC3\xA9\r\n");
  EXPECT_EQ(platform::profile_string(path, "\xC3\x9C" "bung", "k", "", 150), "\xC3\xA9");
}

}  // namespace

#endif  // _WIN32
