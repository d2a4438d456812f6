/*
 * Counts and replaces exact substrings inside globals::guarded. The label cleaner nests two
 * ReplaceInString calls, so a failing inner call hands "" to the outer one.
 */
#include "helpers/text.h"

#include "report/report.h"

namespace tools {

std::int32_t CountInStr(const std::wstring& text, const std::wstring& find) {
  return globals::guarded(L"CountInStr", std::int32_t{0}, [&](std::int32_t& count) {
    // The loop below would also match an empty find at the end of the text, giving 4 for "abc"
    // instead of 3.
    if (find.empty()) {
      count = static_cast<std::int32_t>(text.size());
      return;
    }
    // Each search starts one character after the previous hit, so hits may overlap.
    for (auto p = text.find(find); p != std::wstring::npos; p = text.find(find, p + 1)) ++count;
  });
}

std::wstring ReplaceInString(const std::optional<std::wstring>& text, const std::wstring& find,
                             const std::wstring& replacement) {
  return globals::guarded(L"ReplaceInString", std::wstring(), [&](std::wstring& result) {
    if (!text) return;
    // An empty find matches at start itself, so with an empty replacement the loop would never
    // advance.
    if (find.empty()) throw globals::Failure(globals::kErrInvalidCall, L"Empty search text");
    std::wstring s = *text;
    std::size_t start = 0;
    for (auto p = s.find(find, start); p != std::wstring::npos; p = s.find(find, start)) {
      // Positions are 16-bit: a hit or a resume point beyond that is an overflow.
      globals::ToInt16(static_cast<long long>(p) + 1);
      s = s.substr(0, p) + replacement + s.substr(p + find.size());
      // With "aXa" and "a" to "aa", the hit at 0 moves start to 2, the hit at 3 moves it to 5, the
      // end.
      start = p + replacement.size();
      globals::ToInt16(static_cast<long long>(start) + 1);
    }
    result = std::move(s);
  });
}

std::wstring TrimNextDateText(const std::wstring& label) {
  return globals::guarded(L"TrimNextDateText", std::wstring(), [&](std::wstring& result) {
    result = ReplaceInString(ReplaceInString(label, L"\t", L""), std::wstring(1, wchar_t{160}), L"");
  });
}

}  // namespace tools
