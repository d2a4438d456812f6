// ISO 8601 dates: 2026-05-13, 2026-05-13 17:20, 2026-05-13 17:20:05, 2026-05-13T17:20:05.
//
// The one date form every locale reads alike. Linux writes its dates so, because the locale
// of a run there changes with the way it was started (autostart, a terminal, cron, SSH);
// both platforms read it, so that a settings file carried from one to the other works. Plain
// portable code: no locale, no clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/oledate.h"

namespace platform {

// The calendar fields of an ISO date text without blanks around it: four-digit year, month
// and day of one or two digits, and optionally a blank (or blanks) or a T and a time of day.
// Nothing when the text does not have that shape; the fields are not checked for a real
// date (30 February comes back as written).
std::optional<oledate::CivilTime> read_iso_date(std::wstring_view text);

// H:MM or H:MM:SS (hours of one or two digits) at text[pos], up to the end of the text; pos
// moves past what was read. False when the rest of the text is no such time.
bool read_time_of_day(std::wstring_view text, std::size_t& pos, oledate::CivilTime& t);

// 2026-05-13: the date of t, the year in four digits.
std::wstring iso_date_text(const oledate::CivilTime& t);

// 17:20: hours and minutes of t, two digits each.
std::wstring iso_time_text(const oledate::CivilTime& t);

}  // namespace platform
