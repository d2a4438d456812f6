// The user's locale: the text forms of dates and the date parser.
//
// Dates are OLE Automation dates in local time (see scheduling/oledate.h).
#pragma once

#include <string>

namespace platform {

// Short date form, e.g. 12.05.2006 in a German locale; the year always has four digits.
std::wstring format_short_date(double date);

// Hours and minutes on the 24-hour clock, two digits each, with the locale's separator.
std::wstring format_short_time(double date);

// Short date, a blank and the time with seconds; the time is left out at exactly midnight.
std::wstring format_general_date(double date);

// Reads a date with or without a time of day. Throws globals::Failure (13, type mismatch)
// for a text it cannot read.
double parse_date(const std::wstring& text);

}  // namespace platform
