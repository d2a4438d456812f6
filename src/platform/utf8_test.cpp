#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Bytes, EachLengthOfSequence) {
  struct Case {
    std::u32string points;
    std::string bytes;
  };
  const Case cases[] = {
      {U"", ""},
      {U"a\t\n", "a\t\n"},
      {U"\u00df\u00a9", "\xC3\x9F\xC2\xA9"},      // two bytes each
      {U"\u20ac\u2713", "\xE2\x82\xAC\xE2\x9C\x93"},  // three
      {U"\U0001F600", "\xF0\x9F\x98\x80"},        // four
      {U"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},  // the edges
      {std::u32string(1, char32_t{0xDC80}), "\xED\xB2\x80"},  // a lone surrogate keeps its form
  };
  for (const Case& c : cases) EXPECT_EQ(platform::utf8_bytes(c.points), c.bytes);
}

// Valid UTF-8 whatever wchar_t holds: a character beyond the BMP (a UTF-16 pair on Windows)
// gives its four bytes, what is no character gives U+FFFD.
TEST(Utf8Text, WholeCharactersOrTheReplacement) {
  struct Case {
    std::wstring text;
    std::string bytes;
  };
  const Case cases[] = {
      {L"", ""},
      {L"Caf\u00e9 \u20ac", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {L"\U0001F600!", "\xF0\x9F\x98\x80!"},
      {std::wstring(1, static_cast<wchar_t>(0xDC80)) + L"x", "\xEF\xBF\xBDx"},  // a lone surrogate
      {std::wstring(1, static_cast<wchar_t>(0xD83D)), "\xEF\xBF\xBD"},  // a pair cut short
  };
  for (const Case& c : cases) EXPECT_EQ(platform::utf8_text(c.text), c.bytes);
}

}  // namespace
