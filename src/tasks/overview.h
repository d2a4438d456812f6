// The view of the chores: every task of the settings file with its rhythm and dates, and
// every problem a run would report, with what to write instead.
//
// It decides nothing itself: due or not, the dates and the problems come from the run's own
// scan, date and check functions, whose findings are collected here instead of shown as
// boxes. It never writes the settings file.
#pragma once

#include <string>
#include <vector>

#include "report/findings.h"

namespace tasks {

struct Row {
  std::wstring section;
  std::wstring text;      // TaskText, or the section name
  std::wstring date_type; // DateType as written
  int every = 1;          // the count of the rhythm (DateTypeValue as the dates read it)
  std::wstring rhythm;    // in words: "every 2 weeks", "once", "off"
  std::wstring reminder;  // DateRemind as written ("" means due now)
  bool due = false;       // the scan puts it on the due list
  std::wstring since;     // how long it has been due, as the prompt says it; "" when not due
  std::wstring next;      // the next date if it were done now; "-" for none
};

struct Issue {
  report::Problem problem;
  std::wstring section;   // "" for the file as a whole
  std::wstring message;   // the run's own words for it, lines separated by "\n"
  std::wstring hint;      // what to write instead
};

struct Overview {
  std::wstring settings;  // the settings file the run reads (or would read)
  bool exists = false;
  std::wstring sample;    // the sample settings, "" when none came with the program
  std::vector<Row> rows;  // in file order
  std::vector<Issue> problems;
  bool asks = false;      // a run now would ask about the due tasks (some due, no missing entry)
};

// The overview of the settings file at path (sample: the sample file to name).
Overview look(const std::wstring& path, const std::wstring& sample);

// The exit status of --list and --json.
inline constexpr int kStatusNothingDue = 0;
inline constexpr int kStatusDue = 1;
inline constexpr int kStatusProblem = 2;
inline constexpr int kStatusNoSettings = 3;
inline constexpr int kStatusUsage = 64;
int exit_status(const Overview& overview);

// The name of a problem in --json ("missing_entries", ...).
std::wstring problem_name(report::Problem problem);

// The rhythm in words, from the DateType word and its count.
std::wstring rhythm_words(const std::wstring& date_type, int every);

// A row's due cell ("since 3 d", or "no") and reminder cell (DateRemind, or "-").
std::wstring due_words(const Row& row);
std::wstring reminder_words(const Row& row);

// What the heading says of the tasks: how many, how many due, whether a run asks.
std::wstring summary_text(const Overview& overview);

// --list: a plain table of the tasks, then the problems.
std::wstring table_text(const Overview& overview);

// --json: one JSON object (see the README and the manual page).
std::wstring json_text(const Overview& overview);

}  // namespace tasks
