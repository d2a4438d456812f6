// The names in the settings file "morvalen.ini" and the defaults that stand in for an empty
// or missing value. Section and key names are matched without regard to case by the profile
// functions; values are compared with fixed words exactly.
#pragma once

#include <string>

namespace globals {

inline const std::wstring kIniFileName = L"morvalen.ini";

// The section of shared dialog texts; never a task. Compared exactly: "Common" is a task.
inline const std::wstring kCommonSection = L"COMMON";

// Keys of COMMON with their defaults.
inline const std::wstring kStartText = L"StartText";
inline const std::wstring kStartTextDefault = L"starting task:";
inline const std::wstring kYesText = L"YesText";
inline const std::wstring kYesTextDefault = L"Yes\tstart task and reset date";
inline const std::wstring kNoText = L"NoText";
inline const std::wstring kNoTextDefault = L"No\tdon't start task, but reset date";
inline const std::wstring kCancelText = L"CancelText";
inline const std::wstring kCancelTextDefault = L"Cancel\tabort without any action";
inline const std::wstring kSinceDateText = L"SinceDateText";
inline const std::wstring kSinceDateTextDefault = L"To do since:\t";
inline const std::wstring kNextDateText = L"NextDateText";
inline const std::wstring kNextDateTextDefault = L"Next date:\t";
inline const std::wstring kNowText = L"NowText";
inline const std::wstring kNowTextDefault = L"now";
inline const std::wstring kNoActionText = L"NoActionText";
inline const std::wstring kNoActionTextDefault = L"has not been executed, next date is";
inline const std::wstring kDoItAgainText = L"DoItAgainText";
inline const std::wstring kDoItAgainTextDefault = L"Do you want to start the task again ?";
inline const std::wstring kYesActionText = L"YesActionText";
inline const std::wstring kYesActionTextDefault = L"has been started.";
inline const std::wstring kYesActionTxt2 = L"YesActionTxt2";
inline const std::wstring kYesActionTxt2Default = L"Could the specified job successfully be done ?";

// Keys of a task section.
inline const std::wstring kDateType = L"DateType";
inline const std::wstring kDateTypeValue = L"DateTypeValue";
inline const std::wstring kDateRemind = L"DateRemind";
inline const std::wstring kNextFromSince = L"NextFromSince";
inline const std::wstring kTaskText = L"TaskText";
inline const std::wstring kTaskType = L"TaskType";
inline const std::wstring kTaskCommand = L"TaskCommand";
inline const std::wstring kReferenceFile = L"ReferenceFile";
inline const std::wstring kWindowMode = L"WindowMode";
inline const std::wstring kDontAskLater = L"DontAskLater";
inline const std::wstring kBeforeEndText = L"BeforeEndText";
inline const std::wstring kShowGoodText = L"ShowGoodText";
inline const std::wstring kShowGoodTextDefault = L"Successful update of the reference-file";
inline const std::wstring kShowBadText = L"ShowBadText";
inline const std::wstring kShowBadTextDefault = L"There was no update of the reference-file";

// Fixed words of the values.
inline const std::wstring kTrue = L"true";
inline const std::wstring kAntivirus = L"antivirus";
inline const std::wstring kDateTypeHour = L"hour";
inline const std::wstring kDateTypeDay = L"day";
inline const std::wstring kDateTypeWeek = L"week";
inline const std::wstring kDateTypeMonth = L"month";
inline const std::wstring kDateTypeOnce = L"once";
inline const std::wstring kDateTypeNone = L"none";
// The legal DateType words, each framed by blanks, for the legality test of the scan.
inline const std::wstring kLegalDateTypes = L" hour day week month once none ";

// The next-date text of a task without a next date, and how the dialogs show it.
inline const std::wstring kNoNextDate = L"0";
inline const std::wstring kNoDateMark = L"-";

}  // namespace globals
