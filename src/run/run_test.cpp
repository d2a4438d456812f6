/*
 * Runs the program's whole pass inside the test process and judges it by what the user would
 * notice: the boxes shown, the beeps, the log lines and the bytes left in the settings file. The
 * fakes stand in for the command line, the program and settings folders, the answers and the
 * display, while the settings files are real ones in a temporary folder. A test first puts the
 * fakes and the file in place, then calls Main, then reads back what was recorded. The fakes keep
 * their state between calls, so a test that runs Main again for a fresh count resets them and then
 * names the program folder again.
 */
#include "run/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/box.h"
#include "helpers/file_tools.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "platform/run_lock.h"
#include "support/dates.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

// Adds nothing of its own. Its tests count on the base set-up having made dir() the program
// directory, as SettingsPathLiesInTheProgramDirectory shows by comparing the two without setting
// it.
class RunTest : public testing_support::TempDirTest {};

// The whole help prompt for the case that no sample file is found, where the settings path itself
// follows "instructions in". It is compared for equality, so a changed character in the program's
// help text has to be changed here too.
std::wstring help_text(const std::wstring& version, const std::wstring& ini) {
  return version +
         L"\r\n\r\nUtility for handling regularly tasks with given ini-settings.\r\n\r\n"
         L"The application reads informations from the a file called morvalen.ini.\r\n"
         L"This file is expected in the directory where the exe-file is.\r\n"
         L"For more info see instructions in " +
         ini + L".\r\n\r\n\u00A9 2026 The Morvalen developers";
}

// The arguments put the mark alone, after a switch sign, inside a word and at the end of a second
// word, so a match on whole words or on the first word would fail here.
TEST_F(RunTest, AnyArgumentWithAQuestionMarkShowsHelpAndEndsTheRun) {
  for (const wchar_t* args : {L"?", L"/?", L"-?", L"x?y", L"one two?"}) {
    // Drops the box of the previous pass; otherwise the count of one below would fail from the
    // second argument on.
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

TEST_F(RunTest, HelpBoxNamesTheSampleAndWhereTheSettingsGo) {
  const std::wstring sample = write_file(L"morvalen.sample.ini", "; instructions\n");
  const std::wstring ini = path(L"morvalen.ini");
  // The pass without a settings file has to come first: the second pass writes one, and nothing
  // removes it between passes.
  for (const bool exists : {false, true}) {
    fake::reset();
    fake::set_program_directory(dir().wstring());
    if (exists) write_ini("[A]\nDateType=none\n");
    fake::set_arguments(L"?");
    app_code::Main();
    ASSERT_EQ(fake::boxes().size(), 1u);
    const std::wstring line = L"For more info see instructions in " + sample +
                              L".\r\nYour settings file: " + ini +
                              (exists ? L"" : L" (start it as a copy of the sample)") + L"\r\n";
    // Searches for these lines within the prompt, because help_text describes the prompt without a
    // sample and cannot serve for a full comparison here.
    EXPECT_NE(fake::boxes()[0].prompt.find(line), std::wstring::npos)
        << testing_support::narrow(fake::boxes()[0].prompt);
  }
}

// Calls ShowHelp directly rather than Main, since --help is a word that answer_option answers;
// ShowHelp itself reacts to the question mark alone.
TEST_F(RunTest, ArgumentsWithoutQuestionMarkAreIgnored) {
  fake::set_arguments(L"/h --help");
  EXPECT_FALSE(app_code::ShowHelp());
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(fake::beeps(), 0);
}

// The name is compared without regard to case but shown as spelled, so MORVALEN keeps its capitals
// and still gets the version. The comparison takes the full name: morvalen2 begins with the
// product name and yet gets no version.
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

// Renaming changes the first line of the help, which loses its version, but not the settings path.
// No settings file is written here, so this also shows that the help does not depend on one.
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

// Where the settings are looked for: beside the executable first, then in the user's
// settings folder, which is only read, never made.
class SettingsLookupTest : public RunTest {
 protected:
  // The base set-up has to run first, because dir() is used right after it. The program folder is
  // created but the settings folder is merely named, so a test can tell whether a run made it.
  void SetUp() override {
    RunTest::SetUp();
    program_ = dir() / "bin";
    config_ = dir() / "config";
    std::filesystem::create_directories(program_);
    fake::set_program_directory(program_.wstring());
    fake::set_user_config_directory(config_.wstring());
  }
  std::wstring beside() const { return (program_ / "morvalen.ini").wstring(); }
  std::wstring personal() const { return (config_ / "morvalen" / "morvalen.ini").wstring(); }
  // Creates the missing parent folders, which the stream would not do. Binary mode keeps the line
  // ends as given; in text mode Windows would turn each LF into CR LF and the byte comparisons
  // would fail.
  static void put(const std::wstring& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
  }

  std::filesystem::path program_, config_;
};

TEST_F(SettingsLookupTest, BesideTheExecutableFirstThenTheUsersSettingsFolder) {
  enum Where { kNone, kBeside, kPersonal };
#ifdef _WIN32
  // A read-only folder still takes new files on Windows.
  const Where locked_neither = kBeside;
#else
  // Once its write permissions are taken away, the program folder no longer counts as taking new
  // files, so the path named is the one in the user's settings folder.
  const Where locked_neither = kPersonal;
#endif
  // One row is one state of the two folders. In the last row the personal file does exist, but
  // with an empty settings folder path it cannot be found, so the answer falls back to the program
  // directory.
  struct Case {
    const char* name;
    bool file_beside, folder_beside, file_personal, config_known, program_locked;
    Where expected;
  } cases[] = {
      {"only beside", true, false, false, true, false, kBeside},
      {"both: beside wins", true, false, true, true, false, kBeside},
      {"only in the settings folder", false, false, true, true, false, kPersonal},
      {"a folder named morvalen.ini beside is no file", false, true, true, true, false, kPersonal},
      {"neither: the place beside, which takes new files", false, false, false, true, false, kBeside},
      {"neither, and no new file beside: the settings folder", false, false, false, true, true,
       locked_neither},
      {"both, program folder locked: beside wins", true, false, true, true, true, kBeside},
      {"no settings folder known", false, false, true, false, false, kBeside},
  };
  for (const auto& c : cases) {
    // The rows share both folders, so a file left by the row before would decide the result of
    // this one.
    std::filesystem::remove_all(program_);
    std::filesystem::remove_all(config_);
    std::filesystem::create_directories(program_);
    if (c.file_beside) put(beside(), "[A]\n");
    if (c.folder_beside) std::filesystem::create_directories(beside());
    if (c.file_personal) put(personal(), "[B]\n");
    fake::set_user_config_directory(c.config_known ? config_.wstring() : L"");
    namespace fs = std::filesystem;
    // Comes after the files are put in place, since a locked folder would refuse them.
    if (c.program_locked) fs::permissions(program_, fs::perms::owner_write | fs::perms::group_write |
                                                        fs::perms::others_write, fs::perm_options::remove);
    // An EXPECT, not an ASSERT, so that a mismatch still reaches the next line, which unlocks the
    // folder; while locked, its entries could not be deleted by the next row or the final
    // clean-up.
    EXPECT_EQ(app_code::Get_Inifile(), c.expected == kPersonal ? personal() : beside()) << c.name;
    fs::permissions(program_, fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(SettingsLookupTest, SettingsInTheUsersFolderAreAnsweredAndWrittenThere) {
  using testing_support::date_text;
  // CR LF throughout: the Windows profile functions rewrite other line ends.
  put(personal(), "[Backup]\r\nDateType=day\r\nDateRemind=" + date_text(2026, 5, 1) + "\r\n");
  // The No goes to the task prompt and the OK to the box that follows it. The file has no
  // NextFromSince and no interval count, so the next date is the present moment plus one day: 14
  // May means a clock standing at 13 May. Counting from the stored 1 May would have given 2 May.
  fake::answer({globals::kIdNo, globals::kIdOk});
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[0].title, L"Task 1/1: Backup");
  EXPECT_EQ(read_file(personal()),
            "[Backup]\r\nDateType=day\r\nDateRemind=" + date_text(2026, 5, 14) + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(beside()));

  fake::reset();
  fake::set_program_directory(program_.wstring());
  fake::set_user_config_directory(config_.wstring());
  fake::set_arguments(L"?");
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].prompt, help_text(L"morvalen V 1.0", personal()));
}

// A hosted run is the one that speaks up when nothing is due, so its silence here shows that a
// missing file ends the run before that message. The settings folder was not created by the
// set-up, so finding it afterwards would mean the run had made it.
TEST_F(SettingsLookupTest, WithoutAnySettingsNothingIsSaidAndNothingMade) {
  fake::set_hosted(true);
  app_code::Main();
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(fake::beeps(), 0);
  EXPECT_FALSE(std::filesystem::exists(config_));
  EXPECT_FALSE(std::filesystem::exists(beside()));
}

TEST_F(RunTest, MissingSettingsFileEndsSilentlyEvenInAHostedRun) {
  fake::set_hosted(true);
  app_code::Main();
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(fake::beeps(), 0);
}

// The box of a run whose settings file is there but cannot be read, and nothing else.
testing::AssertionResult OnlyTheUnreadableFileIsReported(const std::wstring& ini,
                                                         const std::wstring& reason) {
  // An empty reason means the file could be read after all, so the set-up did not take effect and
  // the boxes would prove nothing. The outcome is returned as a value because one caller is a
  // child process that has to turn it into an exit code.
  if (reason.empty()) return testing::AssertionFailure() << "the file reads";
  const std::wstring expected = L"The settings file cannot be read, so no task is reminded of:\r\n\r\n" +
                                ini + L"\r\n\r\n" + reason;
  if (fake::boxes().size() != 1 || fake::boxes()[0].prompt != expected ||
      fake::boxes()[0].title != L"Main" || fake::boxes()[0].style != globals::kStyleError ||
      !fake::boxes()[0].beeped) {
    return testing::AssertionFailure() << fake::boxes().size() << " boxes";
  }
  return testing::AssertionSuccess();
}

TEST_F(RunTest, SettingsFileThatCannotBeReadIsReported) {
  const std::string content = "[Backup]\nDateType=day\n";
  const std::wstring ini = write_ini(content);
#ifdef _WIN32
  // Another program holds the file open without sharing it.
  const HANDLE held = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Asked while the handle is still open; once it is closed the file reads again and there is no
  // reason to compare with.
  const std::wstring reason = platform::unreadable_reason(ini);
  app_code::Main();
  CloseHandle(held);
  EXPECT_TRUE(OnlyTheUnreadableFileIsReported(ini, reason));
#else
  // A file the user may not read; root reads everything, so the run is another user's.
  std::filesystem::permissions(std::filesystem::path(ini), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
  // The child below runs under another user id and has to pass through this folder to reach the
  // file. If the folder were closed to it, the run would fail on the path instead of on the file's
  // own permissions.
  std::filesystem::permissions(dir(), std::filesystem::perms::owner_all |
                                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  if (geteuid() == 0) {
    // Giving up root cannot be undone within a process, so a child does it and the parent keeps
    // its rights for the remaining tests and the clean-up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first: after setuid the process no longer has the right to change it.
      const bool ok = setgid(65534) == 0 && setuid(65534) == 0;
      const std::wstring reason = ok ? platform::unreadable_reason(ini) : L"";
      if (ok) app_code::Main();
      // The boxes are recorded in the child's own memory, so the check happens here and just the
      // exit code reaches the parent. Leaving through _exit keeps the child from running on into
      // the other tests or destroying the fixture, and with it the folder the parent still uses.
      _exit(ok && OnlyTheUnreadableFileIsReported(ini, reason) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only after a normal exit, so a child ended by a signal counts as
    // a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    // Without root the test owns the file, so its own read permission has to go as well.
    std::filesystem::permissions(std::filesystem::path(ini), std::filesystem::perms::none);
    app_code::Main();
    EXPECT_TRUE(OnlyTheUnreadableFileIsReported(ini, platform::unreadable_reason(ini)));
  }
#endif
  // Gives the owner access again, without which the comparison below could not read the file.
  std::filesystem::permissions(std::filesystem::path(ini), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
  EXPECT_EQ(read_file(ini), content);
}

TEST_F(RunTest, NothingDueIsToldOnlyInAHostedRun) {
  // COMMON holds shared texts and is no task: were it scanned as one, its lack of a DateType would
  // be reported, as it is for Broken in the next test.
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

// Backup is due, yet the one box is the report about Broken. Being hosted, the run would also say
// that nothing is to do if it took the stopped scan for an empty one.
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
  // Without a DateRemind the reminder date is the present moment, so the task is due at once.
  write_ini("[Backup]\nDateType=day\n");
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Task 1/1: Backup");
}

// A second run of the same settings file while one is asking: it shows nothing, changes
// nothing and leaves one log line; a run of another settings file is not held up, and once
// the first run is over the next one asks.
TEST_F(RunTest, ARunOfTheSameSettingsFileWhileAnotherAsksEndsAtOnce) {
  const std::string text = "[Backup]\nDateType=day\n";
  const std::wstring ini = write_ini(text);
  const std::wstring other = write_file(L"other.ini", text);  // locked too: no matter
  {
    // The lock lasts as long as this object, so the enclosing block decides how long the other run
    // seems to be asking.
    const platform::RunLock asking = platform::lock_run(ini);
    ASSERT_EQ(asking.state(), platform::RunLockState::held);
    const platform::RunLock other_asking = platform::lock_run(other);
    ASSERT_EQ(other_asking.state(), platform::RunLockState::held);
    // These answers would move the task to a later date if the run did ask, so a prompt shown by
    // mistake would also show up as a changed file.
    fake::answer({globals::kIdNo, globals::kIdOk});
    app_code::Main();
    EXPECT_TRUE(fake::boxes().empty());
    EXPECT_EQ(fake::beeps(), 0);
    EXPECT_EQ(read_file(ini), text);
    EXPECT_EQ(fake::log_lines(),
              std::vector<std::wstring>{L"another run of " + ini + L" is still asking; this one ends."});
  }
  {
    // A program in another folder, with its own settings, while the first one's run asks.
    const platform::RunLock asking = platform::lock_run(ini);
    ASSERT_EQ(asking.state(), platform::RunLockState::held);
    const std::filesystem::path elsewhere = dir() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The same text under another path, so the path alone can make the difference between this run
    // and the one that was turned away.
    std::ofstream(elsewhere / "morvalen.ini", std::ios::binary) << text;
    fake::reset();
    fake::set_program_directory(elsewhere.wstring());
    app_code::Main();
    ASSERT_EQ(fake::boxes().size(), 1u);
    EXPECT_EQ(fake::boxes()[0].title, L"Task 1/1: Backup");
    EXPECT_TRUE(fake::log_lines().empty());
  }
  // Both blocks have ended and released their locks, so the first settings file is free again.
  fake::reset();
  fake::set_program_directory(dir().wstring());
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Task 1/1: Backup");
  EXPECT_TRUE(fake::log_lines().empty());
  // The run let go of its lock when it ended.
  EXPECT_EQ(platform::lock_run(ini).state(), platform::RunLockState::held);
}

// Nobody to ask (a scheduled run without the session's display): due tasks are left as they
// are with one log line naming them; nothing due, or a report, logs nothing more.
TEST_F(RunTest, WithNobodyToAskDueTasksAreLeftWithOneLogLine) {
  // The line counts and names the due tasks alone, which is why Off is absent from the first row.
  // In the last row the report ends the run before the question of whom to ask comes up, so
  // nothing is logged although Backup is due.
  struct Case {
    const char* name;
    std::string ini;
    std::size_t boxes;
    std::vector<std::wstring> log;  // with the settings path after "in "
  } cases[] = {
      {"two due", "[Backup]\nDateType=day\n[Off]\nDateType=none\n[Plants]\nDateType=week\n", 0,
       {L"2 tasks due in @ (Backup, Plants), but no display and no terminal to ask in: left as they are."}},
      {"one due", "[Backup]\nDateType=hour\n", 0,
       {L"1 task due in @ (Backup), but no display and no terminal to ask in: left as they are."}},
      {"nothing due", "[Off]\nDateType=none\n", 0, {}},
      {"a report, then no prompt", "[Broken]\nTaskText=x\n[Backup]\nDateType=day\n", 1, {}},
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::set_program_directory(dir().wstring());
    fake::set_nobody_to_ask(true);
    const std::wstring ini = write_ini(c.ini);
    app_code::Main();
    EXPECT_EQ(fake::boxes().size(), c.boxes) << c.name;
    std::vector<std::wstring> expected;
    // The path is known only once the file is written, so the table holds a mark in its place.
    // Every line in the table needs that mark: without it find gives npos and replace throws.
    for (std::wstring line : c.log) expected.push_back(line.replace(line.find(L'@'), 1, ini));
    EXPECT_EQ(fake::log_lines(), expected) << c.name;
    EXPECT_EQ(read_file(ini), c.ini) << c.name;
  }
}

// A run that finished while this one scanned may have answered its tasks already: once the
// lock is had, a changed file is scanned again, and what was answered is not asked again.
TEST_F(RunTest, AFileWrittenWhileTheRunScannedIsScannedAgain) {
  using testing_support::date_text;
  // Type names are matched exactly, so the capital in "Day" makes Odd a mistake to report, and its
  // far date keeps it from being due. Unlike a missing DateType, this report does not stop the
  // prompt for Backup.
  auto file = [](const std::string& date) {
    return "[Backup]\nDateType=day\nDateRemind=" + date + "\n[Odd]\nDateType=Day\nDateRemind=2099-01-01\n";
  };
  const std::string text = file(date_text(2026, 5, 1));
  const std::string answered = file(date_text(2026, 5, 14));
  const std::wstring ini = write_ini(text);
  bool written = false;
  // The scan's report about [Odd] comes once [Backup] was found due: the other run writes then.
  fake::on_box([&](const fake::Box&) {
    // The second scan reports Odd again and calls this once more; the flag limits the other run's
    // write to the first box.
    if (!written) write_ini(answered);
    written = true;
  });
  app_code::Main();
  ASSERT_TRUE(written);
  // The number of reports is left open, since the repeated scan may add one. What counts is that
  // no task prompt is among them: with the date now 14 May, Backup is no longer due.
  for (const auto& box : fake::boxes())
    EXPECT_EQ(box.title, L"Check_all_Sections_Duties") << std::wstring(box.prompt);
  EXPECT_EQ(read_file(ini), answered);

  // Unchanged, the scan is not repeated: one report, then the prompt.
  fake::reset();
  fake::set_program_directory(dir().wstring());
  write_ini(text);
  app_code::Main();
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[0].title, L"Check_all_Sections_Duties");
  EXPECT_EQ(fake::boxes()[1].title, L"Task 1/1: Backup");
}

}  // namespace
