// Date forms of the user's locale on Windows: GetDateFormatEx with the user's short date
// pattern, the locale's time separator, and VarDateFromStr for reading dates back. The ISO
// forms that the Linux program writes are read as well, before anything else.
//
// Two gaps of the system functions are closed here. GetDateFormatEx refuses years before
// 1601, so for those the short date pattern is expanded by hand, field for field the way the
// system does it. And a user pattern with a two-digit year is given a four-digit one, since a
// stored "05" would read as a different century some day.
#include "platform/locale.h"

#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/oledate.h"
#include "platform/iso_date.h"
#include "platform/system_library_win32.h"

namespace platform {
namespace {

std::wstring locale_info(LCTYPE type) {
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, nullptr, 0);
  if (n <= 0) return L"";
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

std::wstring short_date_pattern() {
  std::wstring p = locale_info(LOCALE_SSHORTDATE);
  return p.empty() ? L"M/d/yyyy" : p;
}

std::wstring time_separator() {
  std::wstring s = locale_info(LOCALE_STIME);
  return s.empty() ? L":" : s;
}

// One element of a date pattern: a run of one field letter (d, M, y, g) or literal text.
struct Element {
  wchar_t field = 0;  // 0 for literal text
  std::size_t count = 0;
  std::wstring text;
};

std::vector<Element> split_pattern(const std::wstring& pattern) {
  std::vector<Element> out;
  auto literal = [&](wchar_t c) {
    if (out.empty() || out.back().field != 0) out.push_back({});
    out.back().text += c;
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const wchar_t c = pattern[i];
    if (c == L'\'') {
      // Quoted literal; '' inside or outside quotes is one quote character.
      ++i;
      if (i < pattern.size() && pattern[i] == L'\'') {
        literal(L'\'');
        ++i;
        continue;
      }
      while (i < pattern.size()) {
        if (pattern[i] == L'\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == L'\'') {
            literal(L'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal(pattern[i++]);
      }
    } else if (c == L'd' || c == L'M' || c == L'y' || c == L'g') {
      std::size_t n = 0;
      while (i < pattern.size() && pattern[i] == c) ++n, ++i;
      out.push_back({c, n, {}});
    } else {
      literal(c);
      ++i;
    }
  }
  return out;
}

// The pattern spelled back for GetDateFormatEx, every year field made four digits.
std::wstring with_four_digit_year(const std::vector<Element>& elements) {
  std::wstring out;
  for (const Element& e : elements) {
    if (e.field == L'y') {
      out += L"yyyy";
    } else if (e.field != 0) {
      out.append(e.count, e.field);
    } else {
      out += L'\'';
      for (wchar_t c : e.text) {
        out += c;
        if (c == L'\'') out += L'\'';
      }
      out += L'\'';
    }
  }
  return out;
}

// The pattern expanded by hand, for the years GetDateFormatEx will not take.
std::wstring expand_pattern(const std::vector<Element>& elements, const oledate::CivilTime& t) {
  std::wstring out;
  for (const Element& e : elements) {
    switch (e.field) {
      case 0: out += e.text; break;
      case L'd':
        if (e.count <= 2) {
          out += padded_digits(t.day, e.count);
        } else {
          // Monday = 0, as LOCALE_SDAYNAME1 counts.
          const int wd = oledate::weekday_from_monday(t.year, t.month, t.day);
          out += locale_info((e.count == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + wd);
        }
        break;
      case L'M':
        if (e.count <= 2) {
          out += padded_digits(t.month, e.count);
        } else {
          out += locale_info((e.count == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) +
                             static_cast<LCTYPE>(t.month - 1));
        }
        break;
      case L'y': out += padded_digits(t.year, 4); break;
      default: break;  // the era (g) of the Gregorian calendar is left out
    }
  }
  return out;
}

// Our own reader of exactly the forms format_short_date and format_general_date write:
// the expanded pattern with numeric fields, optionally a blank and H<sep>MM[<sep>SS].
// Asked before VarDateFromStr, and again for what VarDateFromStr cannot read back.
std::optional<oledate::CivilTime> read_own_form(std::wstring_view text) {
  std::size_t pos = 0;
  auto number = [&](int max_digits, int* count) -> std::optional<int> {
    int n = 0;
    const auto value = read_digits(text, pos, max_digits, n);
    if (count) *count = n;
    return value;
  };
  auto expect = [&](const std::wstring& s) {
    if (text.compare(pos, s.size(), s) != 0) return false;
    pos += s.size();
    return true;
  };
  oledate::CivilTime t;
  bool day = false, month = false, year = false;
  int count = 0;
  for (const Element& e : split_pattern(short_date_pattern())) {
    if (e.field == 0) {
      if (!expect(e.text)) return std::nullopt;
    } else if (e.field == L'd' && e.count <= 2) {
      const auto v = number(2, nullptr);
      if (!v) return std::nullopt;
      t.day = *v;
      day = true;
    } else if (e.field == L'M' && e.count <= 2) {
      const auto v = number(2, nullptr);
      if (!v) return std::nullopt;
      t.month = *v;
      month = true;
    } else if (e.field == L'y') {
      const auto v = number(4, &count);
      if (!v || count != 4) return std::nullopt;
      t.year = *v;
      year = true;
    } else if (e.field != L'g') {
      return std::nullopt;  // names are left to VarDateFromStr
    }
  }
  if (!day || !month || !year) return std::nullopt;
  if (pos == text.size()) return t;
  if (text[pos] != L' ') return std::nullopt;
  while (pos < text.size() && text[pos] == L' ') ++pos;
  const std::wstring sep = time_separator();
  const auto h = number(2, nullptr);
  if (!h || !expect(sep)) return std::nullopt;
  const auto mi = number(2, &count);
  if (!mi || count != 2) return std::nullopt;
  t.hour = *h;
  t.minute = *mi;
  if (pos < text.size()) {
    if (!expect(sep)) return std::nullopt;
    const auto s = number(2, &count);
    if (!s || count != 2) return std::nullopt;
    t.second = *s;
  }
  if (pos != text.size()) return std::nullopt;
  return t;
}

std::wstring hh_mm(const oledate::CivilTime& t) {
  return padded_digits(t.hour, 2) + time_separator() + padded_digits(t.minute, 2);
}

}  // namespace

std::wstring format_short_date(double date) {
  const oledate::CivilTime t = oledate::to_civil(date);
  const std::wstring pattern = short_date_pattern();
  const std::vector<Element> elements = split_pattern(pattern);
  if (t.year < 1601) return expand_pattern(elements, t);

  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wDayOfWeek = static_cast<WORD>((oledate::weekday_from_monday(t.year, t.month, t.day) + 1) % 7);
  bool four_digits = true;
  for (const Element& e : elements)
    if (e.field == L'y' && e.count < 3) four_digits = false;
  const std::wstring own = with_four_digit_year(elements);
  const DWORD flags = four_digits ? DATE_SHORTDATE : 0;
  const wchar_t* format = four_digits ? nullptr : own.c_str();
  wchar_t buf[128];
  const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, flags, &st, format, buf,
                                static_cast<int>(sizeof buf / sizeof buf[0]), nullptr);
  if (n <= 0) return expand_pattern(elements, t);
  return std::wstring(buf, static_cast<std::size_t>(n - 1));
}

std::wstring format_short_time(double date) { return hh_mm(oledate::to_civil(date)); }

std::wstring format_general_date(double date) {
  const oledate::CivilTime t = oledate::to_civil(date);
  // The seconds are cut, not rounded: a moment never shows as later than it is.
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return format_short_date(date);
  return format_short_date(date) + L" " + hh_mm(t) + time_separator() + padded_digits(t.second, 2);
}

namespace {

// What is no ISO form: first the forms this program writes itself, when they make a real
// date: for those our reader answers as VarDateFromStr does, and a run over dates of its own
// making never loads oleaut32 and the window, COM and graphics libraries it brings along.
// Anything else (names, two-digit years, the day and month that VarDateFromStr swaps when the
// month cannot be one) goes to VarDateFromStr, loaded with the first such date.
std::optional<oledate::CivilTime> read_other_forms(std::wstring_view trimmed) {
  if (const auto own = read_own_form(trimmed)) {
    try {
      oledate::from_civil(*own);
      return own;
    } catch (const globals::Failure&) {
      // no real date in the locale's order: VarDateFromStr decides
    }
  }
  static const auto var_date_from_str =
      system_function<decltype(&VarDateFromStr)>(L"oleaut32.dll", "VarDateFromStr");
  DATE value = 0;
  // mingw declares the text non-const; the function only reads it.
  std::wstring buffer(trimmed);
  if (var_date_from_str &&
      SUCCEEDED(var_date_from_str(buffer.data(), LOCALE_USER_DEFAULT, 0, &value))) {
    // Its answer is a sum of fractions; cut to whole milliseconds it compares exactly with
    // the dates the program computes, and a year outside ours is no date for us.
    try {
      return oledate::to_civil(value);
    } catch (const globals::Failure&) {
      return std::nullopt;
    }
  }
  return read_own_form(trimmed);
}

}  // namespace

double parse_date(const std::wstring& text) {
  return parse_date_text(
      without_blanks_around(text, [](wchar_t c) { return c == L' ' || c == L'\t'; }),
      read_other_forms);
}

}  // namespace platform
