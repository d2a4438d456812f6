/*
 * Drives the prompt loop against real settings files in a temporary directory, while message
 * boxes, their answers and the log are fakes. A test writes an ini file, queues answers in the
 * order the boxes will appear, runs the loop, then checks the recorded boxes and the file's
 * content. Hooks set with on_box run while a box is open, which lets a test look at or change the
 * file at that moment. Expected dates rest on a clock that stands at 2026-05-13 14:20:45.
 */
#include "dialogs/prompt_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/box.h"
#include "support/dates.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using namespace std::string_literals;
using globals::kIdCancel;
using globals::kIdNo;
using globals::kIdOk;
using globals::kIdYes;
using testing_support::date_text;
using testing_support::wdate_text;
using testing_support::wdate_time_text;

class PromptLoopTest : public testing_support::TempDirTest {};

// The tail of a prompt when [COMMON] sets none of the three answer texts.
const std::wstring kAnswerLines =
    L"Yes\tstart task and reset date\r\nNo\tdon't start task, but reset date\r\n"
    L"Cancel\tabort without any action";

// From 1 May to the clock's 13 May makes "12 d". The next date is 14 May, one day after the clock
// and not one day after the old reminder.
TEST_F(PromptLoopTest, PromptNamesTheTaskHowLongItIsDueAndItsNextDate) {
  // Clock: 2026-05-13 14:20:45.
  const std::wstring ini = write_ini("[Backup]\nDateType=day\nDateRemind=" + date_text(2026, 5, 1) + "\n");
  // The s suffix keeps the NUL inside the string. A plain literal would be cut at it, and the loop
  // would fail for want of a terminator.
  app_code::Do_the_Duty_Sections(ini, L"Backup\0"s);
  ASSERT_EQ(fake::boxes().size(), 1u);
  const fake::Box& box = fake::boxes()[0];
  EXPECT_EQ(box.prompt, L"starting task:\tBackup\r\n\r\nTo do since:\t12 d\r\nNext date:\t" +
                            wdate_text(2026, 5, 14) + L"\r\n\r\n" + kAnswerLines);
  EXPECT_EQ(box.title, L"Task 1/1: Backup");
  EXPECT_EQ(box.style, globals::kStyleYesNoCancel);
  EXPECT_FALSE(box.beeped);
}

// Neither Cancel nor a box closed another way may write, whether or not the task already has a
// DateRemind. The comparison covers the whole file, so even a changed line ending would show.
TEST_F(PromptLoopTest, TasksAreAskedInOrderAndCancelLeavesThemUntouched) {
  const std::string content =
      "[A]\nDateType=day\n[B]\nDateType=week\nDateRemind=" + date_text(2026, 4, 1) + "\n[C]\nDateType=month\n";
  const std::wstring ini = write_ini(content);
  fake::answer({kIdCancel, 0, kIdCancel});  // 0: the box was closed some other way
  app_code::Do_the_Duty_Sections(ini, L"A\0B\0C\0"s);
  ASSERT_EQ(fake::boxes().size(), 3u);
  EXPECT_EQ(fake::boxes()[0].title, L"Task 1/3: A");
  EXPECT_EQ(fake::boxes()[1].title, L"Task 2/3: B");
  EXPECT_EQ(fake::boxes()[2].title, L"Task 3/3: C");
  EXPECT_EQ(read_file(ini), content);
}

// The tab after "Please do" comes from the loop, which puts it between start label and task text.
// The since and next labels get no such tab, so "Since " trimmed to "Since" runs straight into
// "jetzt". Three hours after 14:20 gives 17:20.
TEST_F(PromptLoopTest, TextsFromCommonReplaceTheDefaultsWhole) {
  const std::wstring ini = write_ini(
      "[COMMON]\nStartText=Please do\nNextDateText=Next:\nSinceDateText=Since \nYesText=J\nNoText=N\n"
      "CancelText=A\nNowText=jetzt\n[Backup]\nDateType=hour\nDateTypeValue=3\nTaskText=Back up the photos\n");
  app_code::Do_the_Duty_Sections(ini, L"Backup\0"s);
  ASSERT_EQ(fake::boxes().size(), 1u);
  // Values lose their surrounding blanks; no tab is added to a user's label.
  EXPECT_EQ(fake::boxes()[0].prompt, L"Please do\tBack up the photos\r\n\r\nSincejetzt\r\nNext:" +
                                         wdate_time_text(2026, 5, 13, 17, 20) + L"\r\n\r\nJ\r\nN\r\nA");
}

// A once task has no following date: the box and the notice show "-", the file gets an empty
// DateRemind, and DateType turns to "none" so that the task is retired.
TEST_F(PromptLoopTest, TaskWithoutNextDateShowsTheNoDateMark) {
  const std::wstring ini = write_ini("[Once]\r\nDateType=once\r\n");
  fake::answer({kIdNo, kIdOk});
  app_code::Do_the_Duty_Sections(ini, L"Once\0"s);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_NE(fake::boxes()[0].prompt.find(L"Next date:\t-\r\n"), std::wstring::npos);
  EXPECT_EQ(fake::boxes()[1].prompt, L"Once has not been executed, next date is -.");
  EXPECT_EQ(read_file(ini), "[Once]\r\nDateType=none\r\nDateRemind=\r\n");
}

// The order matters here, not just the result: the hook reads the file at the moment the OK notice
// is open, and that snapshot must already hold the new date. The comment line and the [Other]
// section must come through unchanged.
TEST_F(PromptLoopTest, NoWritesTheNextDateBeforeTellingTheUser) {
  // Plain layout: the Windows profile functions rewrite the layout of the lines they touch.
  const std::string before = "; my chores\r\n[Backup]\r\nDateType=day\r\nDateRemind=" + date_text(2026, 5, 1) +
                             "\r\n[Other]\r\nDateType=none\r\n";
  const std::wstring ini = write_ini(before);
  std::string seen_at_notice;
  // Only the notice has the plain OK style, so the task prompt that comes first does not fill the
  // snapshot.
  fake::on_box([&](const fake::Box& box) {
    if (box.style == globals::kStyleOk) seen_at_notice = read_file(ini);
  });
  fake::answer({kIdNo, kIdOk});
  app_code::Do_the_Duty_Sections(ini, L"Backup\0"s);
  const std::string after = "; my chores\r\n[Backup]\r\nDateType=day\r\nDateRemind=" + date_text(2026, 5, 14) +
                            "\r\n[Other]\r\nDateType=none\r\n";
  EXPECT_EQ(read_file(ini), after);
  EXPECT_EQ(seen_at_notice, after);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[1].prompt, L"Backup has not been executed, next date is " + wdate_text(2026, 5, 14) + L".");
  EXPECT_FALSE(fake::boxes()[1].title.has_value());
  EXPECT_FALSE(fake::boxes()[1].beeped);
}

// Two weeks from 13 May is 27 May. The user's text replaces only the middle of the sentence; the
// section name, the blanks and the final full stop are added by the code.
TEST_F(PromptLoopTest, NoActionTextFromCommon) {
  const std::wstring ini = write_ini("[COMMON]\nNoActionText=skipped until\n[B]\nDateType=week\nDateTypeValue=2\n");
  fake::answer({kIdNo, kIdOk});
  app_code::Do_the_Duty_Sections(ini, L"B\0"s);
  ASSERT_EQ(fake::boxes().size(), 2u);
  EXPECT_EQ(fake::boxes()[1].prompt, L"B skipped until " + wdate_text(2026, 5, 27) + L".");
}

TEST_F(PromptLoopTest, RefusedWritesAreToldWithoutBeepOrNextDateNoticeAndTheRunGoesOn) {
  const std::string content = "[Once]\nDateType=once\n[Daily]\nDateType=day\n";
  const std::wstring ini = write_ini(content);
  // Taking away write permission makes the writes come back as refused, while the settings can
  // still be read.
  std::filesystem::permissions(std::filesystem::path(ini),
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
#ifdef _WIN32
  {
    // Wine run as root maps the read-only attribute to file modes that root ignores.
    std::ofstream probe(std::filesystem::path(ini), std::ios::app);
    if (probe) GTEST_SKIP() << "this account may write read-only files";
  }
#endif
  // One answer for each expected box: No for Once, OK for its two errors, No for Daily, OK for its
  // one error.
  fake::answer({kIdNo, kIdOk, kIdOk, kIdNo, kIdOk});
  app_code::Do_the_Duty_Sections(ini, L"Once\0Daily\0"s);
  const std::wstring next = wdate_text(2026, 5, 14);
  // Once fails twice because a refused DateType does not stop the attempt to write DateRemind; its
  // date is empty as it has no next one. Daily has only the date to write.
  const std::vector<std::wstring> expected = {
      L"starting task:",
      L"Error while writing to ini-file: DateType='none' !",
      L"Error while writing to ini-file: sDate='' !",
      // No "has not been executed, next date is" notice: nothing was written, so the task
      // keeps its old date.
      L"starting task:",
      L"Error while writing to ini-file: sDate='" + next + L"' !",
  };
  ASSERT_EQ(fake::boxes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const fake::Box& box = fake::boxes()[i];
    // Only the beginning is compared, so that the task prompts need not be spelled out here.
    EXPECT_EQ(box.prompt.substr(0, expected[i].size()), expected[i]) << i;
    EXPECT_FALSE(box.beeped) << i;
    if (expected[i].rfind(L"Error", 0) == 0) {
      EXPECT_EQ(box.style, globals::kStyleError);
      EXPECT_EQ(box.title, L"Do_the_Duty_Sections_Write_Values");
    }
  }
  EXPECT_EQ(read_file(ini), content);
}

// The section disappears between the prompt and the write. Both answers that write are covered;
// the Yes case has no TaskCommand, so it goes straight to writing the date.
TEST_F(PromptLoopTest, TaskRemovedWhileItsPromptIsOpenIsNotBroughtBack) {
  const struct {
    const char* what;
    std::string before, during;  // the file, and what the user makes of it meanwhile
    int answer;
  } cases[] = {
      {"removed, No", "[A]\nDateType=day\n[B]\nDateType=day\n", "[B]\nDateType=day\n", kIdNo},
      {"renamed, Yes", "[A]\nDateType=day\n[B]\nDateType=day\n",
       "[A2]\nDateType=day\n[B]\nDateType=day\n", kIdYes},
      {"a once task removed, No", "[A]\nDateType=once\n[B]\nDateType=day\n", "[B]\nDateType=day\n", kIdNo},
  };
  for (const auto& c : cases) {
    // Boxes and log lines add up across cases, and the counts below are for one case.
    fake::reset();
    const std::wstring ini = write_ini(c.before);
    fake::on_box([&](const fake::Box& box) {
      // The title picks out A's box, so the file changes once, before the loop acts on the answer.
      if (box.title == L"Task 1/2: A") write_ini(c.during);
    });
    fake::answer({c.answer, kIdCancel});
    app_code::Do_the_Duty_Sections(ini, L"A\0B\0"s);
    // No error box and no notice of a next date: the run goes on with the next task.
    ASSERT_EQ(fake::boxes().size(), 2u) << c.what;
    EXPECT_EQ(fake::boxes()[1].title, L"Task 2/2: B") << c.what;
    EXPECT_EQ(read_file(ini), c.during) << c.what;
    // One line even for the once task: Do_the_Duty_Sections_Write_Values either finds no "once"
    // left to retire or returns at the first write that finds the task gone.
    ASSERT_EQ(fake::log_lines().size(), 1u) << c.what;
    EXPECT_EQ(fake::log_lines()[0],
              L"The task 'A' is no longer in " + ini + L"; its date has not been written.")
        << c.what;
  }
}

}  // namespace
