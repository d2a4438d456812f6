// The names in the settings file "morvalen.ini" and the defaults that stand in for an empty
// or missing value. Section and key names are matched without regard to case by the profile
// functions; values are compared with fixed words exactly.
#pragma once

#include "base/fixed_text.h"

namespace globals {

inline constexpr FixedText kIniFileName = L"morvalen.ini";

// The section of shared dialog texts; never a task. Compared exactly: "Common" is a task.
inline constexpr FixedText kCommonSection = L"COMMON";

// Keys of COMMON with their defaults.
inline constexpr FixedText kStartText = L"StartText";
inline constexpr FixedText kStartTextDefault = L"starting task:";
inline constexpr FixedText kYesText = L"YesText";
inline constexpr FixedText kYesTextDefault = L"Yes\tstart task and reset date";
inline constexpr FixedText kNoText = L"NoText";
inline constexpr FixedText kNoTextDefault = L"No\tdon't start task, but reset date";
inline constexpr FixedText kCancelText = L"CancelText";
inline constexpr FixedText kCancelTextDefault = L"Cancel\tabort without any action";
inline constexpr FixedText kSinceDateText = L"SinceDateText";
inline constexpr FixedText kSinceDateTextDefault = L"To do since:\t";
inline constexpr FixedText kNextDateText = L"NextDateText";
inline constexpr FixedText kNextDateTextDefault = L"Next date:\t";
inline constexpr FixedText kNowText = L"NowText";
inline constexpr FixedText kNowTextDefault = L"now";
inline constexpr FixedText kNoActionText = L"NoActionText";
inline constexpr FixedText kNoActionTextDefault = L"has not been executed, next date is";
inline constexpr FixedText kDoItAgainText = L"DoItAgainText";
inline constexpr FixedText kDoItAgainTextDefault = L"Do you want to start the task again ?";
inline constexpr FixedText kYesActionText = L"YesActionText";
inline constexpr FixedText kYesActionTextDefault = L"has been started.";
inline constexpr FixedText kYesActionTxt2 = L"YesActionTxt2";
inline constexpr FixedText kYesActionTxt2Default = L"Could the specified job successfully be done ?";

// Keys of a task section.
inline constexpr FixedText kDateType = L"DateType";
inline constexpr FixedText kDateTypeValue = L"DateTypeValue";
inline constexpr FixedText kDateRemind = L"DateRemind";
inline constexpr FixedText kNextFromSince = L"NextFromSince";
inline constexpr FixedText kTaskText = L"TaskText";
inline constexpr FixedText kTaskType = L"TaskType";
inline constexpr FixedText kTaskCommand = L"TaskCommand";
inline constexpr FixedText kReferenceFile = L"ReferenceFile";
inline constexpr FixedText kWindowMode = L"WindowMode";
inline constexpr FixedText kDontAskLater = L"DontAskLater";
inline constexpr FixedText kBeforeEndText = L"BeforeEndText";
inline constexpr FixedText kShowGoodText = L"ShowGoodText";
inline constexpr FixedText kShowGoodTextDefault = L"Successful update of the reference-file";
inline constexpr FixedText kShowBadText = L"ShowBadText";
inline constexpr FixedText kShowBadTextDefault = L"There was no update of the reference-file";

// Fixed words of the values.
inline constexpr FixedText kTrue = L"true";
inline constexpr FixedText kAntivirus = L"antivirus";
inline constexpr FixedText kDateTypeHour = L"hour";
inline constexpr FixedText kDateTypeDay = L"day";
inline constexpr FixedText kDateTypeWeek = L"week";
inline constexpr FixedText kDateTypeMonth = L"month";
inline constexpr FixedText kDateTypeOnce = L"once";
inline constexpr FixedText kDateTypeNone = L"none";
// The legal DateType words, each framed by blanks, for the legality test of the scan.
inline constexpr FixedText kLegalDateTypes = L" hour day week month once none ";

// The next-date text of a task without a next date, and how the dialogs show it.
inline constexpr FixedText kNoNextDate = L"0";
inline constexpr FixedText kNoDateMark = L"-";

}  // namespace globals
