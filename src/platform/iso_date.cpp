#include "platform/iso_date.h"

namespace platform {

namespace {

// Up to max_digits decimal digits at text[pos]; how many were read goes to count.
std::optional<int> number(std::wstring_view text, std::size_t& pos, int max_digits, int& count) {
  int value = 0;
  count = 0;
  while (count < max_digits && pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
    value = value * 10 + (text[pos++] - L'0');
    ++count;
  }
  if (count == 0) return std::nullopt;
  return value;
}

bool expect(std::wstring_view text, std::size_t& pos, wchar_t c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::wstring digits(int value, std::size_t width) {
  std::wstring s = std::to_wstring(value);
  if (s.size() < width) s.insert(0, width - s.size(), L'0');
  return s;
}

}  // namespace

bool read_time_of_day(std::wstring_view text, std::size_t& pos, oledate::CivilTime& t) {
  int count = 0;
  const auto h = number(text, pos, 2, count);
  if (!h || !expect(text, pos, L':')) return false;
  const auto mi = number(text, pos, 2, count);
  if (!mi || count != 2) return false;
  t.hour = *h;
  t.minute = *mi;
  if (expect(text, pos, L':')) {
    const auto s = number(text, pos, 2, count);
    if (!s || count != 2) return false;
    t.second = *s;
  }
  return pos == text.size();
}

std::optional<oledate::CivilTime> read_iso_date(std::wstring_view text) {
  std::size_t pos = 0;
  int count = 0;
  oledate::CivilTime t;
  const auto y = number(text, pos, 4, count);
  if (!y || count != 4 || !expect(text, pos, L'-')) return std::nullopt;
  const auto m = number(text, pos, 2, count);
  if (!m || !expect(text, pos, L'-')) return std::nullopt;
  const auto d = number(text, pos, 2, count);
  if (!d) return std::nullopt;
  t.year = *y;
  t.month = *m;
  t.day = *d;
  if (pos == text.size()) return t;
  if (!expect(text, pos, L'T')) {
    const std::size_t before = pos;
    while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t')) ++pos;
    if (pos == before) return std::nullopt;
  }
  if (!read_time_of_day(text, pos, t)) return std::nullopt;
  return t;
}

std::wstring iso_date_text(const oledate::CivilTime& t) {
  return digits(t.year, 4) + L"-" + digits(t.month, 2) + L"-" + digits(t.day, 2);
}

std::wstring iso_time_text(const oledate::CivilTime& t) {
  return digits(t.hour, 2) + L":" + digits(t.minute, 2);
}

}  // namespace platform
