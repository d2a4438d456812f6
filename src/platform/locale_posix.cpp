// Dates on Linux. The program writes and shows them in ISO 8601 (2026-05-13, hour tasks
// 2026-05-13 17:20): the locale of a run here depends on how it was started (autostart, a
// terminal, cron, an SSH session), and a date written in one locale's short form is misread
// or unreadable in another's (12/01/2026 is 1 December in one, 12 January in the next).
//
// The parser reads the ISO forms and, so that settings files written before keep working,
// the locale's short date form (nl_langinfo(D_FMT)), followed field by field, with or
// without a time of day.
//
// Everything here uses the calling thread's locale, so newlocale/uselocale work as well as
// the user's locale that the program sets when a date first needs it (an ISO date does not).
#include "platform/locale.h"

#include <langinfo.h>

#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "base/oledate.h"
#include "platform/ascii.h"
#include "platform/encoding.h"
#include "platform/iso_date.h"

namespace platform {
namespace {

// Multibyte text of the locale -> wide text. Bytes the locale cannot read are carried as
// themselves so that a broken locale still gives a readable date.
std::wstring widen(const std::string& bytes) {
  std::mbstate_t state{};
  const char* src = bytes.c_str();
  const std::size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  if (n == static_cast<std::size_t>(-1)) {
    std::wstring out;
    for (unsigned char c : bytes) out += static_cast<wchar_t>(c);
    return out;
  }
  std::wstring out(n, L'\0');
  state = std::mbstate_t{};
  src = bytes.c_str();
  std::mbsrtowcs(out.data(), &src, n, &state);
  return out;
}

std::wstring langinfo(nl_item item) { return widen(nl_langinfo(item)); }

enum class Kind {
  Literal,
  Day,          // two digits
  DayUnpadded,  // one or two digits
  Month,
  MonthUnpadded,
  Year,         // two to four digits
  MonthName,    // abbreviated or full, from the locale
  MonthNameFull,
  WeekdayName,
  WeekdayNameFull,
  Other,        // any other conversion: a form we do not read
};

struct Token {
  Kind kind;
  std::wstring text;  // Literal: the characters; Other: the conversion
};

void add_literal(std::vector<Token>& tokens, const std::wstring& text) {
  if (!tokens.empty() && tokens.back().kind == Kind::Literal)
    tokens.back().text += text;
  else
    tokens.push_back({Kind::Literal, text});
}

void tokenize(const std::wstring& pattern, std::vector<Token>& tokens, int depth = 0) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != L'%' || i + 1 >= pattern.size()) {
      add_literal(tokens, std::wstring(1, pattern[i]));
      continue;
    }
    const std::size_t start = i++;
    bool unpadded = false;
    // glibc flags and field widths, then the E and O modifiers (era and alternative digits,
    // which we leave aside in favour of plain digits that read back without ambiguity).
    while (i < pattern.size() && std::wcschr(L"-_0^#", pattern[i])) unpadded |= pattern[i++] == L'-';
    while (i < pattern.size() && std::iswdigit(pattern[i])) ++i;
    while (i < pattern.size() && (pattern[i] == L'E' || pattern[i] == L'O')) ++i;
    if (i >= pattern.size()) {
      add_literal(tokens, pattern.substr(start));
      break;
    }
    switch (pattern[i]) {
      case L'd': tokens.push_back({unpadded ? Kind::DayUnpadded : Kind::Day, {}}); break;
      case L'e': tokens.push_back({Kind::DayUnpadded, {}}); break;
      case L'm': tokens.push_back({unpadded ? Kind::MonthUnpadded : Kind::Month, {}}); break;
      case L'y':
      case L'Y':
        // %C%y spells the year in two halves; it is one four-digit year for us.
        if (tokens.empty() || tokens.back().kind != Kind::Year) tokens.push_back({Kind::Year, {}});
        break;
      case L'C': tokens.push_back({Kind::Year, {}}); break;
      case L'b':
      case L'h': tokens.push_back({Kind::MonthName, {}}); break;
      case L'B': tokens.push_back({Kind::MonthNameFull, {}}); break;
      case L'a': tokens.push_back({Kind::WeekdayName, {}}); break;
      case L'A': tokens.push_back({Kind::WeekdayNameFull, {}}); break;
      case L'F': if (depth < 2) tokenize(L"%Y-%m-%d", tokens, depth + 1); break;
      case L'D': if (depth < 2) tokenize(L"%m/%d/%y", tokens, depth + 1); break;
      case L'n': add_literal(tokens, L"\n"); break;
      case L't': add_literal(tokens, L"\t"); break;
      case L'%': add_literal(tokens, L"%"); break;
      default: tokens.push_back({Kind::Other, pattern.substr(start, i + 1 - start)}); break;
    }
  }
}

// The fields of the locale's short date pattern. Working them out costs far more than a
// date, so the calling thread keeps them for as long as its locale gives the same pattern:
// the tokens depend on the pattern's text alone.
const std::vector<Token>& short_date_tokens() {
  struct Kept {
    std::string pattern;
    std::vector<Token> tokens;
    bool valid = false;
  };
  thread_local Kept kept;
  const char* pattern = nl_langinfo(D_FMT);
  if (!kept.valid || kept.pattern != pattern) {
    std::wstring wide = widen(pattern);
    if (wide.empty()) wide = L"%m/%d/%y";
    kept.tokens.clear();
    tokenize(wide, kept.tokens);
    kept.pattern = pattern;
    kept.valid = true;
  }
  return kept.tokens;
}

bool names_month_or_weekday(const std::vector<Token>& tokens) {
  for (const Token& tok : tokens) {
    switch (tok.kind) {
      case Kind::MonthName:
      case Kind::MonthNameFull:
      case Kind::WeekdayName:
      case Kind::WeekdayNameFull: return true;
      default: break;
    }
  }
  return false;
}

// A cursor over the text being read.
struct Reader {
  std::wstring_view text;
  std::size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  bool blank() const { return !at_end() && (text[pos] == L' ' || text[pos] == L'\t'); }
  std::size_t skip_blanks() {
    const std::size_t from = pos;
    while (blank()) ++pos;
    return pos - from;
  }
  // Up to max_digits decimal digits; the count read in *count.
  std::optional<int> number(int max_digits, int* count = nullptr) {
    int n = 0;
    const auto value = read_digits(text, pos, max_digits, n);
    if (count) *count = n;
    return value;
  }
  bool expect(wchar_t c) {
    if (at_end() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  // The longest of the names that the text continues with, compared without case.
  std::optional<int> name(const std::vector<std::wstring>& names) {
    std::optional<int> best;
    std::size_t best_len = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::wstring& nm = names[k];
      if (nm.empty() || nm.size() <= best_len || pos + nm.size() > text.size()) continue;
      bool same = true;
      for (std::size_t j = 0; j < nm.size() && same; ++j)
        same = std::towlower(text[pos + j]) == std::towlower(nm[j]);
      if (same) {
        best = static_cast<int>(k);
        best_len = nm.size();
      }
    }
    if (best) pos += best_len;
    return best;
  }
};

// A year as written: four (or three) digits as they stand, two digits in the window the
// Windows date parser uses (00..29 -> 2000s, 30..99 -> 1900s).
std::optional<int> read_year(Reader& r) {
  int count = 0;
  const auto y = r.number(4, &count);
  if (!y || count == 1) return std::nullopt;
  if (count == 2) return *y < 30 ? 2000 + *y : 1900 + *y;
  return y;
}

// The optional time after a date: nothing, or blanks and a time.
bool read_optional_time(Reader& r, oledate::CivilTime& t) {
  if (r.at_end()) return true;
  if (r.skip_blanks() == 0) return false;
  return read_time_of_day(r.text, r.pos, t);
}

std::optional<oledate::CivilTime> read_locale_form(std::wstring_view text) {
  const std::vector<Token>& tokens = short_date_tokens();
  // The names are only looked up for a pattern that spells them.
  std::vector<std::wstring> months, weekdays;
  if (names_month_or_weekday(tokens)) {
    for (int k = 0; k < 12; ++k) {
      months.push_back(langinfo(static_cast<nl_item>(ABMON_1 + k)));
      months.push_back(langinfo(static_cast<nl_item>(MON_1 + k)));
    }
    for (int k = 0; k < 7; ++k) {
      weekdays.push_back(langinfo(static_cast<nl_item>(ABDAY_1 + k)));
      weekdays.push_back(langinfo(static_cast<nl_item>(DAY_1 + k)));
    }
  }
  Reader r{text};
  oledate::CivilTime t;
  bool have_day = false, have_month = false, have_year = false;
  for (const Token& tok : tokens) {
    switch (tok.kind) {
      case Kind::Literal:
        for (wchar_t c : tok.text) {
          // A blank of the pattern stands for any number of blanks, none included.
          if (c == L' ' || c == L'\t') {
            r.skip_blanks();
          } else if (!r.expect(c)) {
            return std::nullopt;
          }
        }
        break;
      case Kind::Day:
      case Kind::DayUnpadded: {
        const auto d = r.number(2);
        if (!d) return std::nullopt;
        t.day = *d;
        have_day = true;
        break;
      }
      case Kind::Month:
      case Kind::MonthUnpadded: {
        const auto m = r.number(2);
        if (!m) return std::nullopt;
        t.month = *m;
        have_month = true;
        break;
      }
      case Kind::Year: {
        const auto y = read_year(r);
        if (!y) return std::nullopt;
        t.year = *y;
        have_year = true;
        break;
      }
      case Kind::MonthName:
      case Kind::MonthNameFull: {
        const auto k = r.name(months);
        if (!k) return std::nullopt;
        t.month = *k / 2 + 1;
        have_month = true;
        break;
      }
      case Kind::WeekdayName:
      case Kind::WeekdayNameFull:
        if (!r.name(weekdays)) return std::nullopt;
        break;
      case Kind::Other:
        return std::nullopt;
    }
  }
  if (!have_day || !have_month || !have_year) return std::nullopt;
  if (!read_optional_time(r, t)) return std::nullopt;
  return t;
}

}  // namespace

std::wstring format_short_date(double date) { return iso_date_text(oledate::to_civil(date)); }

std::wstring format_short_time(double date) { return iso_time_text(oledate::to_civil(date)); }

std::wstring format_general_date(double date) {
  const oledate::CivilTime t = oledate::to_civil(date);
  // The seconds are cut, not rounded: a moment never shows as later than it is.
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return iso_date_text(t);
  return iso_date_text(t) + L" " + iso_time_text(t) + L":" + padded_digits(t.second, 2);
}

double parse_date(const std::wstring& text) {
  // Blanks beyond ASCII are the locale's to tell; ASCII blanks are the same in every locale.
  const bool plain = ascii::is_plain(text);
  if (!plain) ensure_user_locale();
  const auto blank = [plain](wchar_t c) {
    return plain ? c == L' ' || (c >= L'\t' && c <= L'\r') : std::iswspace(c) != 0;
  };
  return parse_date_text(without_blanks_around(text, blank), [](std::wstring_view trimmed) {
    ensure_user_locale();
    return read_locale_form(trimmed);
  });
}

}  // namespace platform
