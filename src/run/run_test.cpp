#include "run/run.h"

#include <gtest/gtest.h>

#include "base/box.h"
#include "helpers/files.h"
#include "platform/program.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

class RunTest : public testing_support::TempDirTest {};

std::wstring help_text(const std::wstring& version, const std::wstring& ini) {
  return version +
         L"\r\n\r\nUtility for handling regularly tasks with given ini-settings.\r\n\r\n"
         L"The application reads informations from the a file called morvalen.ini.\r\n"
         L"This file is expected in the directory where the exe-file is.\r\n"
         L"For more info see instructions in " +
         ini + L".\r\n\r\n\u00A9 2026 The Morvalen developers";
}

TEST_F(RunTest, AnyArgumentWithAQuestionMarkShowsHelpAndEndsTheRun) {
  for (const wchar_t* args : {L"?", L"/?", L"-?", L"x?y", L"one two?"}) {
    fake::reset();
    fake::set_program_directory(dir().wstring());
    fake::set_arguments(args);
    write_ini("[Backup]\nDateType=day\n");  // due, yet no prompt may follow the help
    app_code::Main();
    ASSERT_EQ(fake::boxes().size(), 1u) << args;
    const fake::Box& box = fake::boxes()[0];
    EXPECT_EQ(box.prompt, help_text(L"morvalen V 1.0", path(L"morvalen.ini"))) << args;
    EXPECT_EQ(box.title, L"ShowHelp");
    EXPECT_EQ(box.style, globals::kStyleInformation);
    EXPECT_TRUE(box.beeped);
  }
}

TEST_F(RunTest, ArgumentsWithoutQuestionMarkAreIgnored) {
  fake::set_arguments(L"/h --help");
  EXPECT_FALSE(app_code::ShowHelp());
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(fake::beeps(), 0);
}

TEST_F(RunTest, VersionTextDependsOnTheExecutableName) {
  struct Case {
    std::wstring base, expected;
  } cases[] = {{L"morvalen", L"morvalen V 1.0"},
               {L"MORVALEN", L"MORVALEN V 1.0"},
               {L"reminder", L"reminder"},
               {L"morvalen2", L"morvalen2"}};
  for (const auto& c : cases) {
    fake::set_executable_base_name(c.base);
    EXPECT_EQ(app_code::Get_VersionsInfo(), c.expected);
  }
}

TEST_F(RunTest, RenamedExecutableStillReadsMorvalenIni) {
  fake::set_executable_base_name(L"reminder");
  fake::set_arguments(L"?");
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].prompt, help_text(L"reminder", path(L"morvalen.ini")));
}

TEST_F(RunTest, SettingsPathLiesInTheProgramDirectory) {
  EXPECT_EQ(app_code::Get_Inifile(), dir().wstring() + platform::path_separator() + L"morvalen.ini");
  const std::wstring root = std::wstring(L"C:") + platform::path_separator();
  fake::set_program_directory(root);
  // At a root the separator doubles; the file system reads that as one.
  EXPECT_EQ(app_code::Add_AppPath(L"x.txt"), root + platform::path_separator() + L"x.txt");
}

TEST_F(RunTest, MissingSettingsFileEndsSilentlyEvenInAHostedRun) {
  fake::set_hosted(true);
  app_code::Main();
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(fake::beeps(), 0);
}

TEST_F(RunTest, NothingDueIsToldOnlyInAHostedRun) {
  write_ini("[COMMON]\nNowText=jetzt\n[Off]\nDateType=none\n");
  app_code::Main();
  EXPECT_TRUE(fake::boxes().empty());

  fake::set_hosted(true);
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].prompt, L"Nothing to do !");
  EXPECT_EQ(fake::boxes()[0].title, L"Main");
  EXPECT_EQ(fake::boxes()[0].style, globals::kStyleInformation);
  EXPECT_FALSE(fake::boxes()[0].beeped);
}

TEST_F(RunTest, MissingDateTypeStopsThePromptsOfOtherDueTasks) {
  const std::string ini = "[Broken]\nTaskText=x\n[Backup]\nDateType=day\n";
  const std::wstring p = write_ini(ini);
  fake::set_hosted(true);
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].prompt, L"Missing entries for section 'Broken':\r\n\r\n- DateType\r\n");
  EXPECT_EQ(read_file(p), ini);
}

TEST_F(RunTest, DueTaskIsPromptedInANormalRun) {
  write_ini("[Backup]\nDateType=day\n");
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Task 1/1: Backup");
}

}  // namespace
