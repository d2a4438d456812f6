// Which files may be loaded as code: owners and write permissions of the file and of every
// folder on its way, sticky folders, links.
#ifndef _WIN32

#include "platform/trusted_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

class TrustedFile : public testing_support::TempDirTest {
 protected:
  // A file (and its folders) below the test folder, with the given modes and owners.
  std::string make(const std::string& relative, mode_t file_mode = 0644) const {
    const fs::path p = dir() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "module";
    ::chmod(p.c_str(), file_mode);
    return p.string();
  }
  std::string at(const std::string& relative) const { return (dir() / relative).string(); }
};

constexpr uid_t kOther = 65534;

TEST_F(TrustedFile, OnlyFilesNobodyElseCouldHaveChangedAreTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const struct {
    const char* what;
    const char* file;
    mode_t mode;
    const char* chown_other;  // a path below the folder given to another user, or nullptr
    bool other_group;         // the file's group is another one than root's own
    const char* chmod_folder;  // a folder below the test folder, and its mode
    mode_t folder_mode;
    platform::Trust expected;
    const char* fault;  // the start of the reason, after the test folder
  } cases[] = {
      {"plain", "a/m.so", 0644, nullptr, false, nullptr, 0, platform::Trust::trusted, ""},
      {"others may write the file", "b/m.so", 0646, nullptr, false, nullptr, 0, platform::Trust::untrusted,
       "/b/m.so may be written by other users (mode 0646)"},
      {"the group may write the file", "c/m.so", 0664, nullptr, true, nullptr, 0, platform::Trust::untrusted,
       "/c/m.so may be written by other users (mode 0664)"},
      {"the user's own group may write the file", "c2/m.so", 0664, nullptr, false, nullptr, 0,
       platform::Trust::trusted, ""},
      {"another user's file", "d/m.so", 0644, "d/m.so", false, nullptr, 0, platform::Trust::untrusted,
       "/d/m.so belongs to another user (uid 65534)"},
      {"another user's folder", "e/lib/m.so", 0644, "e/lib", false, nullptr, 0, platform::Trust::untrusted,
       "/e/lib belongs to another user (uid 65534)"},
      {"a folder anybody may write", "f/lib/m.so", 0644, nullptr, false, "f", 0777, platform::Trust::untrusted,
       "/f may be written by other users (mode 0777)"},
      {"a sticky folder shelters what is root's", "g/lib/m.so", 0644, nullptr, false, "g", 01777,
       platform::Trust::trusted, ""},
      {"but not another user's folder in it", "h/lib/m.so", 0644, "h/lib", false, "h", 01777,
       platform::Trust::untrusted, "/h/lib belongs to another user (uid 65534)"},
  };
  for (const auto& c : cases) {
    const std::string path = make(c.file, c.mode);
    if (c.chown_other) {
      ASSERT_EQ(::chown(at(c.chown_other).c_str(), kOther, kOther), 0);
    }
    if (c.other_group) {
      ASSERT_EQ(::chown(path.c_str(), 0, kOther), 0);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
    if (c.chmod_folder) {
      ASSERT_EQ(::chmod(at(c.chmod_folder).c_str(), c.folder_mode), 0);
    }
    const platform::TrustedFile found = platform::trusted_file(path);
    EXPECT_EQ(found.trust, c.expected) << c.what << ": " << found.reason;
    if (c.expected == platform::Trust::trusted) {
      EXPECT_EQ(found.path, fs::canonical(path).string()) << c.what;
    } else {
      EXPECT_EQ(found.reason, fs::canonical(dir()).string() + c.fault) << c.what;
    }
  }
}

TEST_F(TrustedFile, LinksAreFollowedAndMissingFilesAreAbsent) {
  EXPECT_EQ(platform::trusted_file(at("none/m.so")).trust, platform::Trust::absent);
  EXPECT_EQ(platform::trusted_file(at("none.so")).trust, platform::Trust::absent);
  const std::string target = make("real/m.so");
  fs::create_directories(dir() / "bin");
  fs::create_symlink("../real/m.so", dir() / "bin/m.so");
  const platform::TrustedFile found = platform::trusted_file(at("bin/m.so"));
  EXPECT_EQ(found.trust, platform::Trust::trusted) << found.reason;
  EXPECT_EQ(found.path, fs::canonical(target).string());
  // A link to a file others may write is no way around the check.
  const std::string open_file = make("open/m.so", 0666);
  fs::create_symlink(open_file, dir() / "bin/open.so");
  EXPECT_EQ(platform::trusted_file(at("bin/open.so")).trust, platform::Trust::untrusted);
  fs::create_symlink("missing.so", dir() / "bin/dangling.so");
  EXPECT_EQ(platform::trusted_file(at("bin/dangling.so")).trust, platform::Trust::absent);
  fs::create_directories(dir() / "dir.so");
  EXPECT_EQ(platform::trusted_file(at("dir.so")).trust, platform::Trust::untrusted);
}

}  // namespace

#endif
