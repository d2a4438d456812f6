// The schedule of a task: reading its reminder date, computing the next one from its rhythm
// (DateType and DateTypeValue) and telling how long it has been due.
//
// Every procedure here reads the settings file afresh (Get_ReminderDate_Of takes the value its
// caller has just read), reports its own failures under its report name and returns a
// neutral result; none of them writes anything.
#pragma once

#include <cstdint>
#include <string>

#include "report/findings.h"

namespace app_code {

// The reminder date of the section (DateRemind); the present moment to the second when the
// value is empty. A value that is no date is reported and gives the zero date, so that the
// task counts as due.
double Get_ReminderDate(const std::wstring& path, const std::wstring& section);

// The same for the DateRemind value of the section as already read, reported alike.
double Get_ReminderDate_Of(const std::wstring& section, const std::wstring& date_remind);

// The same, telling an unreadable date to findings instead of in a box.
double Get_ReminderDate_Of(const std::wstring& section, const std::wstring& date_remind,
                           report::Findings& findings);

// The next date of the section in short date form, for hourly tasks followed by a blank and
// the short time; "0" when the task has no rhythm (once, none, anything else). Counted from
// the reminder date when NextFromSince is "true" and DateRemind could be read, else from the
// present moment. Empty after a failure, for example when the next date would leave the
// valid years.
std::wstring Get_NextDate(double reminder, const std::wstring& path, const std::wstring& section);

// How long the task has been due: "<n> m", "<n> d", "<n> h" or "<n> min" for the largest unit
// of which at least one boundary was crossed since the reminder date, otherwise the NowText of
// COMMON ("now" when empty). Empty after a failure (a count beyond 16 bits).
std::wstring Get_SinceDateDiff(double reminder, const std::wstring& path,
                               const std::wstring& section);

// The same two, telling their failures to findings instead of in boxes.
std::wstring Get_NextDate(double reminder, const std::wstring& path, const std::wstring& section,
                          report::Findings& findings);
std::wstring Get_SinceDateDiff(double reminder, const std::wstring& path,
                               const std::wstring& section, report::Findings& findings);

}  // namespace app_code

namespace scheduling {

// The interval code of a DateType word: "hour" -> "h", "day" -> "d", "week" -> "ww",
// "month" -> "m"; "" for "once", "none" and every other text. Exact, case-sensitive.
std::wstring interval_code(const std::wstring& date_type);

// date plus count units of an interval code. Throws globals::Failure (5) for an unknown code
// or a result outside the valid years.
double add_interval(double date, const std::wstring& code, long long count);

// How many units of its interval lie between two dates of the section: its DateTypeValue,
// 1 when missing, below 1 or beyond 16 bits.
std::int16_t interval_count(const std::wstring& path, const std::wstring& section);

}  // namespace scheduling
