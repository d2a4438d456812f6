/*
 * Checks the view by running look on small settings files in a temporary directory, under a fake
 * clock and with message boxes and beeps recorded. A table of files covers rows, problems, asks
 * and exit status together, and one test holds the collected problems against the boxes the scan
 * shows for the same file. The tests at the end call the text functions directly with values built
 * by hand.
 */
#include "tasks/overview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheduling/scan.h"
#include "settings/profile_wrappers.h"
#include "support/dates.h"
#include "support/fakes.h"
#include "support/fixture.h"

namespace {

using report::Problem;
using testing_support::date_text;
using testing_support::wdate_text;

class OverviewTest : public testing_support::TempDirTest {};

// The part of a Row that the table of cases spells out. The since text is only checked there for
// being empty or not; its wording has a test of its own.
struct RowCase {
  std::wstring section;
  bool due;
  std::wstring rhythm;
  std::wstring next;
};

// The fake clock stands at 2026-05-13 14:20:45.
TEST_F(OverviewTest, RowsProblemsAndStatusOverATableOfSettingsFiles) {
  const std::string past = date_text(2026, 5, 1);
  const std::string future = date_text(2026, 6, 1);
  // Long enough to be cut, which the case "command too long" needs.
  const std::string long_command(160, 'x');
  struct Case {
    const char* name;
    std::string ini;
    // In file order and without [COMMON], which gets no row. A task without DateRemind is due, as
    // Hourly shows, but the antivirus task whose reference file is not found is expected to stay
    // off the due list.
    std::vector<RowCase> rows;
    // Compared as a whole vector, so order and repeats count: a finding collected twice would fail
    // the case.
    std::vector<Problem> problems;
    // Not the same as the status: a missing DateType turns asking off, an illegal one leaves it
    // on, and both give kStatusProblem.
    bool asks;
    // The next dates count from the fake today: Plants, every 2 weeks, goes from 13 May to 27 May
    // although its reminder is 1 June. Later sets NextFromSince and so counts from its reminder, 1
    // June plus a month being 1 July. Hourly adds 3 hours to 14:20 and gets 17:20. The long
    // command and the incomplete antivirus task are reported before they are due, which is the
    // work of the extra checks in look.
    int status;
  } cases[] = {
      {"nothing due",
       "[COMMON]\nNowText=jetzt\n[Plants]\nDateType=week\nDateTypeValue=2\nDateRemind=" + future +
           "\n[Off]\nDateType=none\n[One]\nDateType=once\nDateRemind=" + future + "\n",
       {{L"Plants", false, L"every 2 weeks", wdate_text(2026, 5, 27)},
        {L"Off", false, L"off", L"-"},
        {L"One", false, L"once", L"-"}},
       {}, false, tasks::kStatusNothingDue},
      {"some due",
       "[Backup]\nDateType=week\nDateRemind=" + past + "\n[Hourly]\nDateType=hour\nDateTypeValue=3\n" +
           "[Later]\nDateType=month\nNextFromSince=true\nDateRemind=" + future + "\n",
       {{L"Backup", true, L"every week", wdate_text(2026, 5, 20)},
        {L"Hourly", true, L"every 3 hours", testing_support::wdate_time_text(2026, 5, 13, 17, 20)},
        {L"Later", false, L"every month", wdate_text(2026, 7, 1)}},
       {}, true, tasks::kStatusDue},
      {"missing DateType: due tasks are not asked",
       "[A]\nDateType=day\nDateRemind=" + past + "\n[B]\nTaskText=b\n",
       {{L"A", true, L"every day", wdate_text(2026, 5, 14)}, {L"B", false, L"-", L"-"}},
       {Problem::missing_entries}, false, tasks::kStatusProblem},
      {"illegal DateType: reported, still asked",
       "[A]\nDateType=Day\nDateRemind=" + past + "\n",
       {{L"A", true, L"no rhythm", L"-"}},
       {Problem::illegal_date_type}, true, tasks::kStatusProblem},
      {"antivirus without command and reference, not due yet",
       "[Scan]\nDateType=day\nTaskType=antivirus\nDateRemind=" + future + "\n",
       {{L"Scan", false, L"every day", wdate_text(2026, 5, 14)}},
       {Problem::missing_task_command, Problem::missing_reference_file}, false, tasks::kStatusProblem},
      {"antivirus due, reference nowhere",
       "[Scan]\nDateType=day\nTaskType=antivirus\nTaskCommand=update\nReferenceFile=no-such.dat\n",
       {{L"Scan", false, L"every day", wdate_text(2026, 5, 14)}},
       {Problem::reference_not_found}, false, tasks::kStatusProblem},
      {"command too long",
       "[Copy]\nDateType=day\nDateRemind=" + future + "\nTaskCommand=" + long_command + "\n",
       {{L"Copy", false, L"every day", wdate_text(2026, 5, 14)}},
       {Problem::command_too_long}, false, tasks::kStatusProblem},
      {"unreadable date counts as due",
       "[Odd]\nDateType=day\nDateRemind=someday\n",
       {{L"Odd", true, L"every day", wdate_text(2026, 5, 14)}},
       {Problem::unreadable_date}, true, tasks::kStatusProblem},
  };
  for (const auto& c : cases) {
    // Starts each case with no recorded boxes or beeps, so one case cannot fail because of
    // another.
    fake::reset();
    fake::set_program_directory(dir().wstring());
    const tasks::Overview o = tasks::look(write_ini(c.ini), L"");
    SCOPED_TRACE(c.name);
    // Findings must go to the collector only; a box or a beep here would mean that a check
    // bypassed it.
    EXPECT_TRUE(fake::boxes().empty());
    EXPECT_EQ(fake::beeps(), 0);
    // Has to be an ASSERT, because the loop below indexes both vectors by the same i. A failure
    // ends the whole test, not just this case.
    ASSERT_EQ(o.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(o.rows[i].section, c.rows[i].section);
      EXPECT_EQ(o.rows[i].due, c.rows[i].due) << testing_support::narrow(c.rows[i].section);
      EXPECT_EQ(o.rows[i].rhythm, c.rows[i].rhythm);
      EXPECT_EQ(o.rows[i].next, c.rows[i].next) << testing_support::narrow(c.rows[i].section);
      EXPECT_EQ(o.rows[i].since.empty(), !c.rows[i].due);
    }
    std::vector<Problem> kinds;
    for (const auto& p : o.problems) {
      kinds.push_back(p.problem);
      // No case produces failure, the one problem without a hint.
      EXPECT_FALSE(p.hint.empty()) << testing_support::narrow(p.message);
    }
    EXPECT_EQ(kinds, c.problems);
    EXPECT_EQ(o.asks, c.asks);
    EXPECT_EQ(tasks::exit_status(o), c.status);
  }
}

TEST_F(OverviewTest, SinceIsWhatThePromptSays) {
  const tasks::Overview o = tasks::look(
      write_ini("[COMMON]\nNowText=jetzt\n[Now]\nDateType=day\n[Month]\nDateType=day\nDateRemind=" +
                date_text(2026, 3, 31) + "\n[Hour]\nDateType=hour\nDateRemind=" +
                testing_support::date_time_text(2026, 5, 13, 12, 59) + "\n"),
      L"");
  ASSERT_EQ(o.rows.size(), 3u);
  // No DateRemind means due now, and the text comes from NowText in [COMMON] instead of the
  // default.
  EXPECT_EQ(o.rows[0].since, L"jetzt");
  // Counts month boundaries, not full months: from 31 March to 13 May only 43 days pass, but the
  // starts of April and May lie between.
  EXPECT_EQ(o.rows[1].since, L"2 m");
  // The same for hours: 12:59 to 14:20 is 81 minutes, yet 13:00 and 14:00 are crossed, which makes
  // 2.
  EXPECT_EQ(o.rows[2].since, L"2 h");
}

// The view tells exactly what the run shows in its boxes for the same file, and in the same
// order, so the two cannot drift apart.
TEST_F(OverviewTest, ProblemsOfTheScanAreTheRunsOwnBoxes) {
  // Four tasks that give five boxes: A has an empty DateType, B an illegal one, C lacks both the
  // command and the reference file, and D has an unreadable date.
  const std::wstring ini = write_ini(
      "[A]\nDateType=\n[B]\nDateType=weekly\nDateRemind=" + date_text(2026, 5, 1) +
      "\n[C]\nDateType=day\nTaskType=antivirus\n[D]\nDateType=day\nDateRemind=31.31.31.31\n");
  bool flag = false;
  // The call without a collector shows its findings as boxes. Their prompts are copied out before
  // the reset below discards them.
  app_code::Check_all_Sections(ini, flag);
  std::vector<std::wstring> shown;
  for (const auto& box : fake::boxes()) shown.push_back(box.prompt);
  ASSERT_EQ(shown.size(), 5u);
  fake::reset();
  fake::set_program_directory(dir().wstring());
  const tasks::Overview o = tasks::look(ini, L"");
  EXPECT_TRUE(fake::boxes().empty());
  std::vector<std::wstring> told;
  for (const auto& p : o.problems) {
    std::wstring lines;
    // Turns the collector's "\n" back into the "\r\n" of the boxes, so the texts can be compared
    // character by character.
    for (wchar_t ch : p.message) lines += ch == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, ch);
    told.push_back(lines);
  }
  // The box of a missing entry ends in a line break, which the view's message does not keep.
  ASSERT_EQ(told.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Trailing breaks go two characters at a time, since each is a CR LF pair.
    std::wstring box = shown[i];
    while (!box.empty() && box.back() == L'\n') box.resize(box.size() - 2);
    EXPECT_EQ(told[i], box) << i;
  }
}

// The file is never written, so look returns early. The sample path must still come through,
// because the table names it as the place to start from.
TEST_F(OverviewTest, NoSettingsFile) {
  const tasks::Overview o = tasks::look(path(L"morvalen.ini"), L"/x/morvalen.sample.ini");
  EXPECT_FALSE(o.exists);
  EXPECT_TRUE(o.rows.empty());
  EXPECT_EQ(tasks::exit_status(o), tasks::kStatusNoSettings);
  EXPECT_NE(tasks::table_text(o).find(L"Start from the sample: /x/morvalen.sample.ini"),
            std::wstring::npos);
}

TEST_F(OverviewTest, TheSampleStartsNothingAndHasNoProblem) {
  const std::string sample = read_file(testing_support::sample_settings_path().wstring());
  const std::wstring ini = write_ini(sample);
  const tasks::Overview o = tasks::look(ini, L"");
  EXPECT_TRUE(o.problems.empty());
  EXPECT_FALSE(o.asks);
  EXPECT_EQ(tasks::exit_status(o), tasks::kStatusNothingDue);
  // The number of task sections in the sample file; adding or removing one there means changing it
  // here.
  ASSERT_EQ(o.rows.size(), 5u);
  for (const tasks::Row& r : o.rows) {
    EXPECT_FALSE(r.due) << testing_support::narrow(r.section);
    // Only a task that is switched off may name a command: nothing starts unless the user
    // writes or switches it on.
    if (r.rhythm != L"off") {
      EXPECT_EQ(api::API_GetProfileCommand(ini, r.section, L"TaskCommand"), L"")
          << testing_support::narrow(r.section);
    }
  }
}

// Matching is exact: "Week" has no rhythm because of its capital. "day week" stands side by side
// in the list of legal words, so a plain substring search would wrongly accept it.
TEST(RhythmWords, EveryDateType) {
  struct Case {
    const wchar_t* type;
    int every;
    const wchar_t* words;
  } cases[] = {{L"hour", 1, L"every hour"},   {L"hour", 3, L"every 3 hours"},
               {L"day", 1, L"every day"},     {L"week", 2, L"every 2 weeks"},
               {L"month", 12, L"every 12 months"}, {L"once", 4, L"once"},
               {L"none", 1, L"off"},          {L"", 1, L"-"},
               {L"Week", 1, L"no rhythm"},    {L"day week", 1, L"no rhythm"}};
  for (const auto& c : cases) EXPECT_EQ(tasks::rhythm_words(c.type, c.every), c.words) << c.type;
}

// The initialisers follow the order of the fields in Row and Issue, so moving a field there
// changes their meaning here. The row is due, but the status is 2, because a problem outranks a
// due task.
TEST(JsonText, EscapesAndShape) {
  tasks::Overview o;
  o.settings = L"C:\\Users\\a \"b\"\\morvalen.ini";
  o.exists = true;
  o.rows.push_back({L"T", L"tab\there\nnew", L"day", 1, L"every day", L"", true, L"now", L"-"});
  o.problems.push_back({Problem::illegal_date_type, L"T", L"x\x01", L"h"});
  const std::wstring j = tasks::json_text(o);
  // Each backslash of the path must come out doubled and each quote with a backslash in front; the
  // C++ literal doubles all of these once more.
  EXPECT_NE(j.find(L"\"settings\": \"C:\\\\Users\\\\a \\\"b\\\"\\\\morvalen.ini\""), std::wstring::npos);
  EXPECT_NE(j.find(L"\"text\": \"tab\\there\\nnew\""), std::wstring::npos);
  EXPECT_NE(j.find(L"\"message\": \"x\\u0001\""), std::wstring::npos);
  EXPECT_NE(j.find(L"\"kind\": \"illegal_date_type\""), std::wstring::npos);
  EXPECT_NE(j.find(L"\"status\": 2"), std::wstring::npos);
}

}  // namespace
