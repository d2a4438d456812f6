/*
 * Calls the Yes path directly, without the prompt loop, and lets it start real commands while the
 * message boxes are fakes. A command leaves its mark in a file, usually one line per start in
 * trace.txt. Since a start does not wait for the command to end, the tests wait for that mark
 * before they count on it. The other half of each check is the settings file: it gets the new date
 * after a confirmed start, and stays as it was when the start fails or is not confirmed.
 */
#include "dialogs/start_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/box.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "support/commands.h"
#include "support/dates.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using globals::kIdNo;
using globals::kIdOk;
using globals::kIdYes;
using testing_support::append_line_command;
using testing_support::wait_for_lines;

// Holds the arguments shared by the tests. Call task(), or set trace_ by hand, before waiting on
// trace_, which is empty until then.
class StartTaskTest : public testing_support::TempDirTest {
 protected:
  // Passed through as plain text and never computed with, so it need not fit any clock.
  const std::wstring next_ = L"13.05.2006";
  // The tab belongs to the prompt's layout. The confirmation title must show the label without it,
  // as "Next date: 13.05.2006".
  const std::wstring label_ = L"Next date:\t";

  std::string utf8(const std::wstring& s) const { return platform::to_system(s); }

  // A task section whose command appends a line to trace.txt, plus extra settings.
  std::wstring task(const std::string& extra) {
    trace_ = path(L"trace.txt");
    // The extra text comes last, so its keys fall into [Backup] unless it opens a section of its
    // own, as a test with [COMMON] does.
    return write_ini("[Backup]\nDateType=day\nTaskCommand=" + utf8(append_line_command(trace_)) + "\n" + extra);
  }
  void yes(const std::wstring& ini) { app_code::Do_the_Duty_Sections_Yes(ini, L"Backup", next_, label_); }
  std::string written() const { return "DateRemind=" + utf8(next_); }

  std::wstring trace_;
};

// With a plain task there is a single box, the confirmation, and Yes to it writes the date.
TEST_F(StartTaskTest, ConfirmedStartWritesTheSchedule) {
  const std::wstring ini = task("");
  fake::answer({kIdYes});
  yes(ini);
  EXPECT_EQ(wait_for_lines(trace_, 1), 1);
  ASSERT_EQ(fake::boxes().size(), 1u);
  const fake::Box& box = fake::boxes()[0];
  EXPECT_EQ(box.title, L"Backup (Next date: 13.05.2006)");
  EXPECT_EQ(box.prompt, L"Backup has been started.\r\n\r\nCould the specified job successfully be done ?");
  EXPECT_EQ(box.style, globals::kStyleQuestion);
  EXPECT_NE(read_file(ini).find(written()), std::string::npos);
}

// The setting is compared as exact text, so "True" and "yes" still ask. Those cases get two boxes,
// confirmation and repeat, and because neither is answered Yes the date stays unwritten.
TEST_F(StartTaskTest, DontAskLaterIsExactlyTrue) {
  struct Case {
    const char* value;
    std::size_t boxes;
  } cases[] = {{"true", 0}, {"True", 2}, {"yes", 2}};
  for (const auto& c : cases) {
    fake::reset();
    fake::set_program_directory(dir().wstring());
    // A line left by the case before would satisfy the wait even if this case started nothing.
    std::filesystem::remove(std::filesystem::path(path(L"trace.txt")));
    const std::wstring ini = task(std::string("DontAskLater=") + c.value + "\n");
    yes(ini);  // unanswered questions answer No/Cancel
    EXPECT_EQ(wait_for_lines(trace_, 1), 1) << c.value;
    EXPECT_EQ(fake::boxes().size(), c.boxes) << c.value;
    EXPECT_EQ(read_file(ini).find(written()) != std::string::npos, c.boxes == 0) << c.value;
  }
}

// The answers are No to "done", Yes to "again", Yes to "done": the loop runs twice, giving two
// trace lines and three boxes, and the date is written only at the end.
TEST_F(StartTaskTest, UnconfirmedStartCanBeRepeated) {
  const std::wstring ini = task("");
  fake::answer({kIdNo, kIdYes, kIdYes});
  // The first start has written its line before the second begins: on Windows two writers
  // appending to one file at once collide ("Sharing violation") on a busy machine.
  fake::on_box([&](const fake::Box& box) {
    if (box.prompt == L"Do you want to start the task again ?") wait_for_lines(trace_, 1);
  });
  yes(ini);
  EXPECT_EQ(wait_for_lines(trace_, 2), 2);
  ASSERT_EQ(fake::boxes().size(), 3u);
  EXPECT_EQ(fake::boxes()[1].prompt, L"Do you want to start the task again ?");
  EXPECT_EQ(fake::boxes()[1].title, L"Backup");
  EXPECT_EQ(fake::boxes()[1].style, globals::kStyleQuestion);
  EXPECT_EQ(fake::boxes()[2].prompt, fake::boxes()[0].prompt);
  EXPECT_NE(read_file(ini).find(written()), std::string::npos);
}

// Two times No leaves the loop without a write. The texts come from [COMMON], which task() appends
// after the [Backup] section.
TEST_F(StartTaskTest, DecliningTheRepeatWritesNothing) {
  const std::wstring ini = task("[COMMON]\nDoItAgainText=Noch einmal?\nYesActionText=ist gestartet.\n"
                                "YesActionTxt2=Erledigt?\n");
  const std::string before = read_file(ini);
  fake::answer({kIdNo, kIdNo});
  yes(ini);
  EXPECT_EQ(wait_for_lines(trace_, 1), 1);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[0].prompt, L"Backup ist gestartet.\r\n\r\nErledigt?");
  EXPECT_EQ(fake::boxes()[1].prompt, L"Noch einmal?");
  EXPECT_EQ(read_file(ini), before);
}

// The first and the last character are both quotes, yet they belong to different words. Dropping
// them as a pair would break the command, and no trace line would appear.
TEST_F(StartTaskTest, CommandThatBeginsAndEndsWithAQuoteStartsAsWritten) {
  trace_ = path(L"trace.txt");
  const std::wstring ini = write_ini("[Backup]\nDateType=day\nDontAskLater=true\nTaskCommand=" +
                                     utf8(testing_support::quoted_append_line_command(trace_)) + "\n");
  yes(ini);
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(wait_for_lines(trace_, 1), 1);
  EXPECT_NE(read_file(ini).find(written()), std::string::npos);
}

// Here one pair does enclose the whole line and has to go before the start, while quotes further
// inside must stay.
TEST_F(StartTaskTest, QuotesAroundTheWholeCommandAreDropped) {
  trace_ = path(L"trace.txt");
#ifdef _WIN32
  const std::wstring command = L"'" + append_line_command(trace_) + L"'";
#else
  // Only the outer double quotes are dropped; the single quotes inside still hold the script
  // together as one argument for sh.
  const std::wstring command = L"\"sh -c 'echo run >> " + trace_ + L"'\"";
#endif
  const std::wstring ini = write_ini("[Backup]\nDateType=day\nDontAskLater=true\nTaskCommand=" +
                                     utf8(command) + "\n");
  yes(ini);
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(wait_for_lines(trace_, 1), 1);
  EXPECT_NE(read_file(ini).find(written()), std::string::npos);
  // Empty quotes are no command: Yes only moves the date on.
  const std::wstring empty = write_ini("[Backup]\nDateType=day\nTaskCommand=\"\"\n");
  yes(empty);
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_NE(read_file(empty).find(written()), std::string::npos);
}

// The whole file is compared, to show that the date is added as a line of its own with the file's
// CRLF endings and that nothing else changes.
TEST_F(StartTaskTest, TaskWithoutCommandOnlyMovesItsDate) {
  const std::wstring ini = write_ini("[Backup]\r\nDateType=day\r\n");
  yes(ini);
  EXPECT_TRUE(fake::boxes().empty());
  EXPECT_EQ(read_file(ini), "[Backup]\r\nDateType=day\r\n" + written() + "\r\n");
}

// The inner function reports the failure under its own name and returns false. The caller then
// leaves at once, so there is one box and no question whether the job was done.
TEST_F(StartTaskTest, ProgramThatCannotStartIsReportedAndNothingWritten) {
  const std::wstring ini =
      write_ini("[Backup]\nDateType=day\nTaskCommand=" + utf8(testing_support::missing_program_command()) + "\n");
  const std::string before = read_file(ini);
  yes(ini);
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Fehler in Do_the_Duty_Sections_Yes_Execute_Command");
  EXPECT_EQ(fake::boxes()[0].prompt.substr(0, 11), L"Fehler: 53\r");
  EXPECT_EQ(read_file(ini), before);
}

TEST_F(StartTaskTest, CommandCutByTheValueLimitIsNotStarted) {
  // The 200 extra characters alone exceed the limit of 149, however short the temporary path is.
  const std::wstring long_command = append_line_command(trace_ = path(L"trace.txt")) + L" " + std::wstring(200, L'x');
  const std::wstring ini = write_ini("[Backup]\nDateType=day\nTaskCommand=" + utf8(long_command) + "\n");
  const std::string before = read_file(ini);
  yes(ini);
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].prompt,
            L"Backup: TaskCommand is longer than 149 characters and would be cut; it has not been started !");
  EXPECT_EQ(fake::boxes()[0].style, globals::kStyleError);
  EXPECT_TRUE(fake::boxes()[0].beeped);
  // The refusal must come before any start, so the trace stays without a line.
  EXPECT_EQ(wait_for_lines(trace_, 0), 0);
  EXPECT_EQ(read_file(ini), before);
}

// The value is compared as text, not as a number: "00" is not "0" and gives 1, the same as an
// empty or unknown value.
TEST_F(StartTaskTest, WindowModeTakesOnlyItsFourWords) {
  struct Case {
    const char* value;
    int mode;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"", 1}, {"4", 1}, {"00", 1}, {"hidden", 1}};
  for (const auto& c : cases) {
    const std::wstring ini = write_ini(std::string("[T]\nWindowMode=") + c.value + "\n");
    EXPECT_EQ(app_code::Get_Window_Mode(ini, L"T"), c.mode) << c.value;
  }
}

// Adds a reference file whose write time decides which outcome text the confirmation shows.
class AntivirusStartTest : public StartTaskTest {
 protected:
  // An "antivirus" task whose reference file sig.dat is last written an hour ago; the
  // command rewrites it when `updates`, else writes elsewhere.
  std::wstring antivirus(bool updates, const std::string& extra = "") {
    ref_ = write_file(L"sig.dat", "old");
    // The file is put back an hour so that a rewrite is clearly later. With a fresh file, both
    // times could fall within the same clock step and look like no update.
    std::filesystem::last_write_time(std::filesystem::path(ref_),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Taken after the time has been put back; otherwise wait_for_change would compare with the
    // wrong starting point.
    before_ = platform::last_write_time(ref_);
    const std::wstring target = updates ? ref_ : path(L"other.dat");
    const std::wstring ini = write_ini("[Backup]\nDateType=day\nTaskType=antivirus\nReferenceFile=sig.dat\nTaskCommand=" +
                                       utf8(testing_support::rewrite_command(target)) + "\n" + extra);
    // The user presses OK on the end box only once the command is done.
    fake::on_box([this, target](const fake::Box& box) {
      // Only the end box has the wait style, so the later questions do not wait. The target is
      // captured by value because the hook runs after this function has returned.
      if (box.style == globals::kStyleWait) {
        if (target == ref_)
          testing_support::wait_for_change(ref_, before_);
        else
          wait_for_lines(target, 1);
      }
    });
    return ini;
  }
  std::wstring ref_;
  double before_ = 0;
};

// DontAskLater=true would give no boxes for a plain task. An antivirus task still shows the end
// box and the confirmation, the latter with the good text and the file's full path.
TEST_F(AntivirusStartTest, UpdatedReferenceFileIsReportedAsSuccess) {
  const std::wstring ini = antivirus(true, "DontAskLater=true\n");  // no effect on antivirus tasks
  fake::answer({kIdOk, kIdYes});
  yes(ini);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[0].prompt, L"Has the task Backup been finished ?");
  EXPECT_EQ(fake::boxes()[0].title, L"Backup");
  EXPECT_EQ(fake::boxes()[0].style, globals::kStyleWait);
  EXPECT_EQ(fake::boxes()[1].prompt, L"Backup has been started.\r\n\r\nSuccessful update of the reference-file " +
                                         ref_ + L".\r\n\r\nCould the specified job successfully be done ?");
  EXPECT_NE(read_file(ini).find(written()), std::string::npos);
}

// The command writes other.dat, so the reference file has the same time before and after. Equal
// times do not count as an update, and the bad text is shown. No to both questions leaves the file
// as it was.
TEST_F(AntivirusStartTest, UnchangedReferenceFileIsReportedAsNoUpdate) {
  const std::wstring ini =
      antivirus(false, "BeforeEndText=Fertig?\nShowBadText=Keine neuen Signaturen in\nShowGoodText=ok\n");
  fake::answer({kIdOk, kIdNo, kIdNo});
  const std::string before = read_file(ini);
  yes(ini);
  ASSERT_EQ(fake::boxes().size(), 3u);
  EXPECT_EQ(fake::boxes()[0].prompt, L"Fertig?");
  EXPECT_EQ(fake::boxes()[1].prompt,
            L"Backup has been started.\r\n\r\nKeine neuen Signaturen in " + ref_ +
                L".\r\n\r\nCould the specified job successfully be done ?");
  EXPECT_EQ(read_file(ini), before);
}

// The reference file is looked up before the command starts, so its absence ends the attempt
// early. The lookup shows its own box first, then the handler of Do_the_Duty_Sections_Yes reports
// the failure.
TEST_F(AntivirusStartTest, MissingReferenceFileEndsTheAttemptWithoutStarting) {
  const std::wstring ini = antivirus(true);
  std::filesystem::remove(std::filesystem::path(ref_));
  const std::string before = read_file(ini);
  yes(ini);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[0].title, L"Get_ReferenceFile");
  EXPECT_EQ(fake::boxes()[1].title, L"Fehler in Do_the_Duty_Sections_Yes");
  // The command's target is the reference file itself, so a start would have created it again.
  EXPECT_FALSE(platform::is_regular_file(ref_));  // the command never ran
  EXPECT_EQ(read_file(ini), before);
}

}  // namespace
