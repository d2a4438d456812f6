// The date forms the program writes and shows, and the date parser.
//
// Windows follows the user's short date form, one setting per user that the system
// functions share. Linux writes ISO 8601 (2026-05-13), since the locale of a run there
// depends on how it was started; it still reads the locale's short form. Both read the ISO
// forms, so a settings file carried from Linux works on Windows.
//
// Dates are OLE Automation dates in local time (see base/oledate.h).
#pragma once

#include <string>

namespace platform {

// The date as the program stores and shows it: the user's short date form on Windows
// (e.g. 12.05.2006 in a German locale), 2006-05-12 on Linux; the year always has four digits.
std::wstring format_short_date(double date);

// Hours and minutes on the 24-hour clock, two digits each, with the locale's separator on
// Windows and ":" on Linux.
std::wstring format_short_time(double date);

// Short date, a blank and the time with seconds; the time is left out at exactly midnight.
std::wstring format_general_date(double date);

// Reads a date with or without a time of day: the ISO forms (2026-05-13, 2026-05-13 17:20,
// 2026-05-13T17:20:05) and the locale's short date forms. Throws globals::Failure (13, type
// mismatch) for a text it cannot read.
double parse_date(const std::wstring& text);

}  // namespace platform
