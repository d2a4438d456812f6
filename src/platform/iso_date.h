// ISO 8601 dates: 2026-05-13, 2026-05-13 17:20, 2026-05-13 17:20:05, 2026-05-13T17:20:05.
//
// The one date form every locale reads alike. Linux writes its dates so, because the locale
// of a run there changes with the way it was started (autostart, a terminal, cron, SSH);
// both platforms read it, so that a settings file carried from one to the other works.
//
// Also what the two date parsers of platform/locale.h have in common: the digit reader, the
// padded numbers, and the frame of parse_date (the blanks around the text, the ISO forms
// first, the mismatch for anything that names no real date). Plain portable code: no locale,
// no clock.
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

// Up to max_digits decimal digits at text[pos]; pos moves past them and count says how many
// were read. Nothing (count 0) when text[pos] is no digit.
std::optional<int> read_digits(std::wstring_view text, std::size_t& pos, int max_digits,
                               int& count);

// value in decimal, with zeros in front up to width digits.
std::wstring padded_digits(int value, std::size_t width);

// text without the characters around it for which blank(c) holds.
template <class Blank>
std::wstring_view without_blanks_around(std::wstring_view text, Blank blank) {
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The frame of parse_date, given the text without its blanks around: an ISO form when the
// text has that shape and names a real date, else what other_forms reads (nothing when it
// cannot). Throws
// globals::Failure (13, type mismatch) for an empty text, a text neither reads, or fields
// that name no real date (30 February).
double parse_date_text(std::wstring_view trimmed,
                       std::optional<oledate::CivilTime> (*other_forms)(std::wstring_view));

// 2026-05-13: the date of t, the year in four digits.
std::wstring iso_date_text(const oledate::CivilTime& t);

// 17:20: hours and minutes of t, two digits each.
std::wstring iso_time_text(const oledate::CivilTime& t);

}  // namespace platform
