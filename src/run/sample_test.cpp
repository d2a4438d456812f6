// The sample settings shipped beside the executable must work as they stand: every task in
// it well-formed, nothing due on a first run, and each example, once its date is emptied,
// due and asked without a word of complaint; the switched-off one silent.
#include <gtest/gtest.h>

#include <filesystem>

#include "scheduling/scan.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using namespace std::string_literals;

class SampleSettingsTest : public testing_support::TempDirTest {};

TEST_F(SampleSettingsTest, ShippedSettingsHaveNoMistakes) {
  ASSERT_TRUE(std::filesystem::exists(testing_support::sample_settings_path())) << testing_support::sample_settings_path();
  const std::wstring ini = write_ini(read_file(testing_support::sample_settings_path().wstring()));
  bool config_error = false;
  // A first start asks nothing the user did not set up.
  EXPECT_EQ(app_code::Check_all_Sections(ini, config_error), L"");
  EXPECT_FALSE(config_error);
  std::string switched_on = read_file(testing_support::sample_settings_path().wstring());
  for (std::size_t p; (p = switched_on.find("DateRemind=2100-01-01")) != std::string::npos;)
    switched_on.erase(p + 11, 10);
  EXPECT_EQ(app_code::Check_all_Sections(write_ini(switched_on), config_error),
            L"Plants\0Backup\0Stretch\0Welcome\0"s);
  EXPECT_FALSE(config_error);
  EXPECT_TRUE(fake::boxes().empty());
}

}  // namespace
