// The sample settings shipped beside the executable must work as they stand: every task in
// it well-formed, the active examples due on a first run, the switched-off one silent.
#include <gtest/gtest.h>

#include <filesystem>

#include "scheduling/scan.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using namespace std::string_literals;

std::filesystem::path sample_path() {
  std::string p = MORVALEN_SAMPLE_INI;
#ifdef _WIN32
  // The cross-built tests run under Wine, whose drive Z: is the build machine's root.
  for (char& c : p)
    if (c == '/') c = '\\';
  p = "Z:" + p;
#endif
  return p;
}

class SampleSettingsTest : public testing_support::TempDirTest {};

TEST_F(SampleSettingsTest, ShippedSettingsHaveNoMistakes) {
  ASSERT_TRUE(std::filesystem::exists(sample_path())) << sample_path();
  const std::wstring ini = write_ini(read_file(sample_path().wstring()));
  bool config_error = false;
  EXPECT_EQ(app_code::Check_all_Sections(ini, config_error), L"Plants\0Backup\0Stretch\0Welcome\0"s);
  EXPECT_FALSE(config_error);
  EXPECT_TRUE(fake::boxes().empty());
}

}  // namespace
