/*
 * Gives each test a folder of its own below the system's temporary folder, and helpers that write
 * and read files there. SetUp makes the folder and points the fakes at it; TearDown deletes it
 * with its contents. The helpers open files in binary mode, so line ends stay as given.
 */
#include "support/fixture.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/program.h"

namespace testing_support {

void TempDirTest::SetUp() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The random number separates test processes running side by side, the counter the tests within
  // one process.
  const auto name = "morvalen-test-" + std::to_string(rd()) + "-" + std::to_string(++counter);
  dir_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir_);
  // reset() has to come first, as it sets the program directory itself.
  fake::reset();
  fake::set_program_directory(dir_.wstring());
}

void TempDirTest::TearDown() {
  std::error_code ec;
  // A test may have taken rights away from the folder, which would keep its contents from being
  // deleted. With ec, a failure here does not throw.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir_, ec);
}

std::wstring TempDirTest::path(const std::wstring& name) const {
  return dir_.wstring() + platform::path_separator() + name;
}

std::wstring TempDirTest::write_file(const std::wstring& name, const std::string& bytes) const {
  const std::wstring p = path(name);
  std::ofstream out(std::filesystem::path(p), std::ios::binary | std::ios::trunc);
  out << bytes;
  return p;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string TempDirTest::read_file(const std::wstring& p) {
  std::ifstream in(std::filesystem::path(p), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempDirTest::write_bytes(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path p = dir_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

std::string TempDirTest::read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path sample_settings_path() {
  std::string p = MORVALEN_SAMPLE_INI;
#ifdef _WIN32
  // The cross-built tests run under Wine, whose drive Z: is the build machine's root.
  for (char& c : p)
    if (c == '/') c = '\\';
  // For example, /src/a.ini becomes Z:\src\a.ini.
  p = "Z:" + p;
#endif
  return p;
}

}  // namespace testing_support
