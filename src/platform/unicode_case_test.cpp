/*
 * Checks simple_upper against a table of pairs from Latin, Greek, Cyrillic and other characters.
 * Some entries map to themselves, so the test also shows that capitals, digits and symbols come
 * back unchanged.
 */
#include "platform/unicode_case.h"

#include <gtest/gtest.h>

namespace {

TEST(SimpleUpper, LettersOfManyScripts) {
  const struct {
    char32_t lower, upper;
  } cases[] = {
      {U'a', U'A'},         {U'z', U'Z'},         {U'A', U'A'},         {U'1', U'1'},
      {U'\u00e4', U'\u00c4'}, {U'\u00fc', U'\u00dc'}, {U'\u00e9', U'\u00c9'}, {U'\u00ff', U'\u0178'},
      {U'\u00df', U'\u00df'},  // ß: no single upper case
      {U'\u00f7', U'\u00f7'},  // ÷ is no letter
      {U'\u0101', U'\u0100'}, {U'\u0100', U'\u0100'}, {U'\u017e', U'\u017d'},
      {U'\u03c3', U'\u03a3'}, {U'\u03c2', U'\u03a3'}, {U'\u03ac', U'\u0386'},
      {U'\u0436', U'\u0416'}, {U'\u0451', U'\u0401'}, {U'\u1e9b', U'\u1e60'},
      {U'\uff41', U'\uff21'}, {U'\U00010428', U'\U00010400'},
      {U'\u6c34', U'\u6c34'}, {U'\U0001F331', U'\U0001F331'},
  };
  for (const auto& c : cases) {
    // The message prints the code point as a plain number, to tell which pair failed.
    EXPECT_EQ(platform::simple_upper(c.lower), c.upper) << static_cast<unsigned>(c.lower);
  }
}

}  // namespace
