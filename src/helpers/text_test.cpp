/*
 * Checks the text helpers by return value and, for ReplaceInString, by the message boxes the fake
 * platform recorded: none after ordinary input, exactly one after an overflow.
 */
#include "helpers/text.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace {

using namespace std::string_literals;

class TextTest : public ::testing::Test {
 protected:
  // The box checks expect exact counts, so a box left over from an earlier test would break them.
  void SetUp() override { fake::reset(); }
};

TEST_F(TextTest, CountInStrCountsOverlappingOccurrences) {
  // The s suffix keeps embedded nulls; without it L"\0" would be an empty find.
  struct Case {
    std::wstring text, find;
    int expected;
  } cases[] = {
      {L"A\0B\0"s, L"\0"s, 2}, {L""s, L"\0"s, 0}, {L"abc", L"", 3}, {L"aaa", L"aa", 2},
      {L"abcabc", L"bc", 2},   {L"abc", L"ABC", 0}, {L"ab", L"abc", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::CountInStr(c.text, c.find), c.expected) << c.text.size();
}

TEST_F(TextTest, ReplaceInStringResumesAfterTheReplacement) {
  struct Case {
    std::optional<std::wstring> text;
    std::wstring find, replacement, expected;
  } cases[] = {
      {L"a-b-c", L"-", L"", L"abc"},     {L"aXa", L"a", L"aa", L"aaXaa"},
      {L"abc", L"x", L"y", L"abc"},      {std::nullopt, L"a", L"b", L""},
      {L"AaA", L"a", L"b", L"AbA"},      {L"--", L"-", L"--", L"----"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tools::ReplaceInString(c.text, c.find, c.replacement), c.expected);
  // An absent text is an ordinary "" and not a reported failure.
  EXPECT_TRUE(fake::boxes().empty());
}

TEST_F(TextTest, ReplaceInStringReportsOverflowBeyondSixteenBitPositions) {
  // The hyphen sits at index 40000, so its position 40001 exceeds 32767.
  const std::wstring long_text = std::wstring(40000, L'x') + L"-";
  EXPECT_EQ(tools::ReplaceInString(long_text, L"-", L""), L"");
  ASSERT_EQ(fake::boxes().size(), 1u);
  EXPECT_EQ(fake::boxes()[0].title, L"Fehler in ReplaceInString");
  // The tenth character, \r, proves the number is 6 and not one that merely starts with 6.
  EXPECT_EQ(fake::boxes()[0].prompt.substr(0, 10), L"Fehler: 6\r");
}

TEST_F(TextTest, TrimNextDateTextRemovesTabsAndNoBreakSpaces) {
  EXPECT_EQ(tools::TrimNextDateText(L"Next date:\t"), L"Next date:");
  EXPECT_EQ(tools::TrimNextDateText(L"\tNext\u00A0date:\t\t"), L"Nextdate:");
  EXPECT_EQ(tools::TrimNextDateText(L"Nächster Termin: "), L"Nächster Termin: ");
}

}  // namespace
