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

namespace {

// The program's wide texts go to UTF-8 and back unchanged, lone surrogates included.
TEST(Utf8Wide, RoundTrip) {
  const std::wstring texts[] = {
      L"", L"plain", L"\x00DC" L"bung gie\x00DF" L"en", L"\x6C34 \x20AC", L"\U0001F331",
      std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x",
  };
  for (const auto& t : texts) EXPECT_EQ(platform::utf8_wide(platform::wide_utf8(t)), t);
  EXPECT_EQ(platform::wide_utf8(L"\U0001F331"), "\xF0\x9F\x8C\xB1");
  // Bytes that start no sequence read as the character of their own number.
  EXPECT_EQ(platform::utf8_wide("a\xFF\xC3"), L"a\x00FF\x00C3");
}

TEST(Utf8Valid, OnlyWellFormedUtf8) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true}, {"abc", true}, {"\xC3\xA4", true}, {"\xE6\xB0\xB4", true},
      {"\xF0\x9F\x8C\xB1", true}, {"\xF4\x8F\xBF\xBF", true},
      {"\xC3", false}, {"\xC3(", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false}, {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::is_valid_utf8(c.bytes), c.valid) << c.bytes;
  EXPECT_EQ(platform::utf8_prefix("a\xC3\xA4\xE6\xB0\xB4z", 3), 6u);
  EXPECT_EQ(platform::utf8_prefix("abc", 5), 3u);
}

}  // namespace
