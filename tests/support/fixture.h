// A test with its own temporary folder, which also serves as the program directory, and a
// clean set of test doubles.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fakes.h"

namespace testing_support {

// The sample settings shipped with the program, as the test binary spells its path.
std::filesystem::path sample_settings_path();

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The folder, and a path inside it, as the program spells paths.
  const std::filesystem::path& dir() const { return dir_; }
  std::wstring path(const std::wstring& name) const;

  // Writes a file byte for byte and returns its path; reads one back byte for byte.
  std::wstring write_file(const std::wstring& name, const std::string& bytes) const;
  static std::string read_file(const std::wstring& path);
  // The same with the name and the path as 8-bit texts, as the private-profile functions
  // take them; the folders on the way to the file are made.
  std::string write_bytes(const std::string& name, const std::string& bytes) const;
  static std::string read_bytes(const std::string& path);

  // The settings path inside the folder ("morvalen.ini"), written with the given content.
  std::wstring write_ini(const std::string& content) const { return write_file(L"morvalen.ini", content); }

 private:
  std::filesystem::path dir_;
};

}  // namespace testing_support
