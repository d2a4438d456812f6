/*
 * Checks the conditions for offering a task and the search for its reference file, using real
 * files in a temporary directory and recorded message boxes. Each test writes a section, calls one
 * of the two procedures and compares the result, mostly together with the boxes shown. The program
 * directory is faked, so a file can exist beside the "program" while the working directory lies
 * elsewhere.
 */
#include "scheduling/prerequisites.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/box.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

class PrerequisitesTest : public testing_support::TempDirTest {};

TEST_F(PrerequisitesTest, TasksThatAreNotAntivirusHaveNoPrerequisites) {
  // Three ways of not being "antivirus": a capital letter, another type and no TaskType at all.
  // None of the sections has a command or reference file, so a check applied by mistake would show
  // a box.
  const std::wstring ini = write_ini("[A]\nTaskType=Antivirus\n[B]\nTaskType=backup\n[C]\n");
  for (const wchar_t* s : {L"A", L"B", L"C"}) EXPECT_TRUE(app_code::Check_all_Sections_Duties_Specials(ini, s));
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(PrerequisitesTest, EachMissingPieceIsToldInItsOwnBox) {
  // The file really exists, so cases that name it can fail only over the command.
  const std::wstring ref = write_file(L"sig.dat", "x");
  const std::string ref8(ref.begin(), ref.end());
  struct Case {
    std::string settings;
    bool ok;
    std::vector<std::wstring> prompts;
  } cases[] = {
      {"TaskCommand=\nReferenceFile=\n", false,
       {L"V: TaskCommand must be given !", L"V: ReferenceFile must be given !"}},
      {"ReferenceFile=" + ref8 + "\n", false, {L"V: TaskCommand must be given !"}},
      {"TaskCommand=update\nReferenceFile=" + ref8 + "\n", true, {}},
      {"TaskCommand=update\n", false, {L"V: ReferenceFile must be given !"}},
  };
  // With both values empty, two boxes are expected, the command first: the check goes on after the
  // first problem.
  for (const auto& c : cases) {
    fake::reset();
    // Set again in each round, after the reset, so that the search does not depend on what the
    // reset leaves behind.
    fake::set_program_directory(dir().wstring());
    const std::wstring ini = write_ini("[V]\nTaskType=antivirus\n" + c.settings);
    EXPECT_EQ(app_code::Check_all_Sections_Duties_Specials(ini, L"V"), c.ok) << c.settings;
    // Fatal, because the loop below indexes the boxes by the number of expected prompts.
    ASSERT_EQ(fake::boxes().size(), c.prompts.size()) << c.settings;
    for (std::size_t i = 0; i < c.prompts.size(); ++i) {
      EXPECT_EQ(fake::boxes()[i].prompt, c.prompts[i]);
      EXPECT_EQ(fake::boxes()[i].style, globals::kStyleOk);
      // These messages carry no title at all, unlike the one for a file that was not found.
      EXPECT_FALSE(fake::boxes()[i].title.has_value());
      EXPECT_TRUE(fake::boxes()[i].beeped);
    }
  }
}

TEST_F(PrerequisitesTest, RelativeReferenceIsFoundUnderTheProgramDirectory) {
  write_file(L"daily.cvd", "sig");
  const std::wstring ini = write_ini("[V]\nReferenceFile=daily.cvd\n");
  // The working directory of the test is elsewhere; the file lies only beside the "program".
  ASSERT_FALSE(platform::is_regular_file(L"daily.cvd"));
  // The empty reference makes the procedure take daily.cvd from the section.
  EXPECT_EQ(app_code::Get_ReferenceFile(ini, L"V", L""), path(L"daily.cvd"));
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(PrerequisitesTest, ReferenceAsGivenWinsWhenItExists) {
  const std::wstring ref = write_file(L"main.cvd", "sig");
  // The section has no ReferenceFile, so the path returned can only come from the argument.
  const std::wstring ini = write_ini("[V]\n");
  EXPECT_EQ(app_code::Get_ReferenceFile(ini, L"V", ref), ref);
}

TEST_F(PrerequisitesTest, ReferenceFoundNowhereListsBothPlaces) {
  const std::wstring ini = write_ini("[V]\nTaskType=antivirus\nTaskCommand=x\nReferenceFile=none.dat\n");
  // The command is given, so the single box must come from the file search inside the check, whose
  // empty result turns the answer to false.
  EXPECT_FALSE(app_code::Check_all_Sections_Duties_Specials(ini, L"V"));
  ASSERT_EQ(fake::boxes().size(), 1u);
  const fake::Box& box = fake::boxes()[0];
  EXPECT_EQ(box.prompt, L"V: the ReferenceFile none.dat could not be found !\r\n\r\n"
                        L"Searched paths beneath the public ones:\r\n- " +
                            platform::current_directory() + L"\r\n- " + dir().wstring());
  EXPECT_EQ(box.title, L"Get_ReferenceFile");
  EXPECT_EQ(box.style, globals::kStyleError);
  EXPECT_TRUE(box.beeped);
}

TEST_F(PrerequisitesTest, DirectoryIsNoReferenceFile) {
  std::filesystem::create_directory(dir() / "sigs");
  const std::wstring ini = write_ini("[V]\n");
  // The path exists, but only a regular file counts. The search therefore goes on, finds nothing
  // and reports it once.
  EXPECT_EQ(app_code::Get_ReferenceFile(ini, L"V", path(L"sigs")), L"");
  ASSERT_EQ(fake::boxes().size(), 1u);
}

}  // namespace
