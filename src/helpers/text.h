// Small text helpers used across the task logic: counting and replacing occurrences, and
// cleaning a dialog label for use inside a title. All comparisons are exact, case counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tools {

// How often find occurs in text, overlapping occurrences included ("aaa" holds "aa" twice).
// An empty find gives the length of text. Neutral result on failure: 0.
std::int32_t CountInStr(const std::wstring& text, const std::wstring& find);

// text with every occurrence of find replaced, searching on after each inserted replacement
// (so a replacement that contains find is not replaced again). An absent text gives "".
// Positions are 16-bit: an occurrence beyond character 32767 is an overflow failure,
// reported, with "" as the result.
std::wstring ReplaceInString(const std::optional<std::wstring>& text, const std::wstring& find,
                             const std::wstring& replacement);

// label without any tab or no-break space (character 160).
std::wstring TrimNextDateText(const std::wstring& label);

}  // namespace tools
