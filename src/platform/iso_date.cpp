/*
 * Reads date texts into OLE dates and writes the ISO forms of a date and a time. The readers pass
 * one position along the text, each moving it past what it accepted, and a text counts only when
 * it is used up to its end. The shape is checked here, while oledate::from_civil decides whether
 * the numbers make a real date. A text that no reader can use ends as a type mismatch.
 */
#include "platform/iso_date.h"

#include "base/failure.h"

namespace platform {

namespace {

// Moves pos only on a match, so after a miss the caller can try something else at the same place.
bool expect(std::wstring_view text, std::size_t& pos, wchar_t c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

[[noreturn]] void type_mismatch() {
  throw globals::Failure(globals::kErrTypeMismatch, L"Type mismatch");
}

double real_date(const oledate::CivilTime& t) {
  try {
    return oledate::from_civil(t);
  } catch (const globals::Failure&) {
    type_mismatch();  // 30 February and its kind read as no date at all
  }
}

}  // namespace

// Stops after max_digits and leaves further digits unread: "20261" with 4 gives 2026, and the
// caller's check for "-" then fails on the "1". The count tells "05" from "5", which have the same
// value. Callers ask for at most four digits, so the int cannot overflow.
std::optional<int> read_digits(std::wstring_view text, std::size_t& pos, int max_digits,
                               int& count) {
  int value = 0;
  count = 0;
  while (count < max_digits && pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
    value = value * 10 + (text[pos++] - L'0');
    ++count;
  }
  if (count == 0) return std::nullopt;
  return value;
}

// Only fills up: a value longer than width is kept whole.
std::wstring padded_digits(int value, std::size_t width) {
  std::wstring s = std::to_wstring(value);
  if (s.size() < width) s.insert(0, width - s.size(), L'0');
  return s;
}

double parse_date_text(std::wstring_view trimmed,
                       std::optional<oledate::CivilTime> (*other_forms)(std::wstring_view)) {
  if (trimmed.empty()) type_mismatch();
  // The ISO forms first: Linux writes them, and their meaning depends on no locale.
  if (const auto iso = read_iso_date(trimmed)) {
    try {
      return oledate::from_civil(*iso);
    } catch (const globals::Failure&) {
      // The ISO shape but no real date in that order (2026-13-05): the other reader may
      // still read it (the Windows one takes it as 13 May).
    }
  }
  // Reached both when the text lacks the ISO shape and when its ISO reading is no real date. A
  // failure from here on is final.
  const auto other = other_forms(trimmed);
  if (!other) type_mismatch();
  return real_date(*other);
}

// The hour may have one digit, minutes and seconds need two: "9:05" is read, "9:5" is not. Ranges
// are not checked, and t may be partly filled when the answer is false.
bool read_time_of_day(std::wstring_view text, std::size_t& pos, oledate::CivilTime& t) {
  int count = 0;
  const auto h = read_digits(text, pos, 2, count);
  if (!h || !expect(text, pos, L':')) return false;
  const auto mi = read_digits(text, pos, 2, count);
  if (!mi || count != 2) return false;
  t.hour = *h;
  t.minute = *mi;
  if (expect(text, pos, L':')) {
    const auto s = read_digits(text, pos, 2, count);
    if (!s || count != 2) return false;
    t.second = *s;
  }
  return pos == text.size();
}

std::optional<oledate::CivilTime> read_iso_date(std::wstring_view text) {
  std::size_t pos = 0;
  int count = 0;
  oledate::CivilTime t;
  const auto y = read_digits(text, pos, 4, count);
  if (!y || count != 4 || !expect(text, pos, L'-')) return std::nullopt;
  const auto m = read_digits(text, pos, 2, count);
  if (!m || !expect(text, pos, L'-')) return std::nullopt;
  const auto d = read_digits(text, pos, 2, count);
  if (!d) return std::nullopt;
  t.year = *y;
  t.month = *m;
  t.day = *d;
  if (pos == text.size()) return t;
  // Either one "T" or a run of blanks must come before the time, so "2026-05-071" is refused at
  // its last digit.
  if (!expect(text, pos, L'T')) {
    const std::size_t before = pos;
    while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t')) ++pos;
    if (pos == before) return std::nullopt;
  }
  if (!read_time_of_day(text, pos, t)) return std::nullopt;
  return t;
}

std::wstring iso_date_text(const oledate::CivilTime& t) {
  return padded_digits(t.year, 4) + L"-" + padded_digits(t.month, 2) + L"-" +
         padded_digits(t.day, 2);
}

// Seconds are dropped, not rounded: 10:30:45 gives "10:30".
std::wstring iso_time_text(const oledate::CivilTime& t) {
  return padded_digits(t.hour, 2) + L":" + padded_digits(t.minute, 2);
}

}  // namespace platform
