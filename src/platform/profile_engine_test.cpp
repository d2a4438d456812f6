// The profile engine against the rules of the Windows private-profile functions.
#include "platform/profile_engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using profile_engine::find_value;
using profile_engine::get_int;
using profile_engine::get_section_names;
using profile_engine::get_string;
using profile_engine::set_string;

using namespace std::string_literals;  // "..."s keeps embedded NULs

// One question put to one small file. Each row carries its whole file, so rows don't depend on
// each other and can be added or moved freely.
struct ReadCase {
  const char* what;
  // A row's literal reaches this field as a C string and would end at its first NUL. A row that
  // needs an embedded NUL must use the s suffix.
  std::string file;
  std::string section, key;
  // nullopt means that no value was found, "" that an empty one was. The line `k=` gives "", while
  // `k` without an equals sign gives nullopt, and the comparison tells the two apart.
  std::optional<std::string> expected;
};

// The rows also fix the order of the steps: blanks around the value go first, then one pair of
// matching quotes, then nothing more. So `" v "` keeps its inner blanks, and `""v""` loses only
// its outer pair and comes back as `"v"`.
TEST(ProfileEngineRead, ValueRules) {
  const ReadCase cases[] = {
      {"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"blanks around name and value", "[S]\n  k \t=  v  w \t\n", "S", "k", "v  w"},
      {"blanks inside the brackets", "[ \tS ]\nk=v\n", "S", "k", "v"},
      {"blanks around the question", "[S]\nk=v\n", " S\t", "\tk ", "v"},
      {"case of section and key", "[Sec]\nKey=v\n", "sEC", "kEY", "v"},
      {"bytes that are no UTF-8 compare exactly", "[\xC4]\nk=v\n", "\xE4", "k", std::nullopt},
      {"non-ASCII name found as written", "[\xC4]\nk=v\n", "\xC4", "k", "v"},
      {"double quotes", "[S]\nk=\"v\"\n", "S", "k", "v"},
      {"single quotes", "[S]\nk='v'\n", "S", "k", "v"},
      {"quotes keep inner blanks", "[S]\nk=\" v \"\n", "S", "k", " v "},
      {"only one pair of quotes", "[S]\nk=\"\"v\"\"\n", "S", "k", "\"v\""},
      {"mismatched quotes stay", "[S]\nk=\"v'\n", "S", "k", "\"v'"},
      {"lone quote stays", "[S]\nk=\"\n", "S", "k", "\""},
      {"empty quotes", "[S]\nk=\"\"\n", "S", "k", ""},
      {"empty value", "[S]\nk=\n", "S", "k", ""},
      {"equals sign in the value", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"comment line", "[S]\n;k=v\n", "S", "k", std::nullopt},
      {"indented comment line", "[S]\n  ;k=1\nk=2\n", "S", "k", "2"},
      {"semicolon inside a value", "[S]\nk=a;b\n", "S", "k", "a;b"},
      {"first duplicate key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
      {"first duplicate section wins", "[S]\na=1\n[s]\na=2\nb=3\n", "S", "a", "1"},
      {"keys of a later duplicate section are hidden", "[S]\na=1\n[s]\nb=3\n", "S", "b",
       std::nullopt},
      {"key above the first section, asked in it", "k=v\n[S]\n", "S", "k", std::nullopt},
      {"key above the first section, asked without section", "k=v\n[S]\n", "", "k",
       std::nullopt},
      {"empty section name [] can be asked", "k=0\n[]\nk=v\n", "", "k", "v"},
      {"empty key name", "[S]\n=v\n", "S", "", "v"},
      {"line without equals sign holds no value", "[S]\nk\n", "S", "k", std::nullopt},
      {"line without equals sign still comes first", "[S]\nk\nk=v\n", "S", "k", std::nullopt},
      {"LF line ends", "[S]\na=1\nk=v\n", "S", "k", "v"},
      {"lone CR line ends", "[S]\ra=1\rk=v\r", "S", "k", "v"},
      {"mixed line ends", "[A]\r\na=1\r[S]\nk=v\r\n", "S", "k", "v"},
      {"no final line end", "[S]\nk=v", "S", "k", "v"},
      {"text after the header", "[S] ; the S section\nk=v\n", "S", "k", "v"},
      {"name runs to the last bracket", "[a]b]\nk=v\n", "a]b", "k", "v"},
      {"bracket line without closing bracket is no header", "[S]\n[T\nk=v\n", "S", "k", "v"},
      {"a UTF-8 byte order mark spoils the first header", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k",
       std::nullopt},
      {"missing section", "[S]\nk=v\n", "T", "k", std::nullopt},
      {"missing key", "[S]\nk=v\n", "S", "j", std::nullopt},
      {"empty file", "", "S", "k", std::nullopt},
      {"other blanks around a value", "[S]\nk=\v\f v\x1a\n", "S", "k", "v"},
      {"other blanks around a section name", "[\vS\x1a]\nk=v\n", "S", "k", "v"},
      {"control characters and no-break space are text", "[S]\nk=\x1cv\xA0\n", "S", "k",
       "\x1cv\xA0"},
      {"invalid bytes are plain bytes", "[S]\nk=\xFF\xFE x\n", "S", "k", "\xFF\xFE x"},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label tells
    // which rule broke.
    EXPECT_EQ(find_value(c.file, c.section, c.key), c.expected) << c.what;
  }
}

// Names match by their characters without regard to case, every letter, as the Windows
// functions match them: each character by its simple upper case, one for one.
TEST(ProfileEngineRead, NamesMatchWithoutCaseForEveryLetter) {
  // Some literals are split after a byte such as \x9C because a hex escape takes in every hex
  // digit that follows. The b of "bung" or the e of "en" would otherwise become part of the
  // escape.
  const std::string file =
      "[\xC3\x9C" "bung]\nDateType=day\n"             // Übung
      "[Caf\xC3\xA9]\nSch\xC3\xB6n=1\n"              // Café, Schön
      "[Stra\xC3\x9F" "e]\nk=2\n"                     // Straße
      "[\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1]\nk=3\n"  // Σοφία
      "[\xD0\x97\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0]\nk=4\n"  // Задача
      "[\xE6\xB0\xB4\xE3\x82\x84\xE3\x82\x8A]\nk=5\n"  // 水やり
      "[Gie\xC3\x9F" "en \xF0\x9F\x8C\xB1]\nk=6\n";       // Gießen 🌱
  // Every section of the file holds a different value, so a match in the wrong section shows up as
  // a wrong answer and not as a chance success.
  const struct {
    std::string section, key;
    std::optional<std::string> expected;
  } cases[] = {
      {"\xC3\x9C" "bung", "DateType", "day"},
      {"\xC3\xBC" "bung", "datetype", "day"},     // übung
      {"\xC3\x9C" "BUNG", "DATETYPE", "day"},     // ÜBUNG
      {"Ubung", "DateType", std::nullopt},          // another letter
      {"CAF\xC3\x89", "SCH\xC3\x96N", "1"},       // CAFÉ, SCHÖN
      {"STRA\xC3\x9F" "E", "k", "2"},               // ß has no upper case of its own
      {"STRASSE", "k", std::nullopt},
      {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "k", "3"},  // σοφία
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91", "k", "3"},  // ΣΟΦΊΑ
      {"\xD0\x97\xD0\x90\xD0\x94\xD0\x90\xD0\xA7\xD0\x90", "k", "4"},  // ЗАДАЧА
      {"\xE6\xB0\xB4\xE3\x82\x84\xE3\x82\x8A", "k", "5"},
      {"\xE6\xB0\xB4\xE3\x82\x84", "k", std::nullopt},
      {"GIE\xC3\x9F" "EN \xF0\x9F\x8C\xB1", "K", "6"},
      {"GIE\xC3\x9F" "EN \xF0\x9F\x8C\xB2", "K", std::nullopt},  // another emoji
  };
  // The file is parsed once and the same Document answers every row, as when a kept document
  // serves many reads. The ValueRules test hands the raw bytes to find_value instead.
  const profile_engine::Document doc(file);
  for (const auto& c : cases) {
    EXPECT_EQ(doc.value(c.section, c.key), c.expected) << c.section << " " << c.key;
  }
  // A write finds the section the way a read does and adds none.
  const std::string written = set_string(file, "\xC3\xBC" "BUNG", "dateremind", "2026-05-14", "\n");
  // The new line belongs after DateType=day, the last entry of the first section, and the header
  // keeps its spelling although the write asked for it in another case. That first section is 22
  // bytes long, so substr(22) is the rest of the file, which must follow unchanged.
  EXPECT_EQ(written, "[\xC3\x9C" "bung]\nDateType=day\ndateremind=2026-05-14\n" +
                         file.substr(std::string("[\xC3\x9C" "bung]\nDateType=day\n").size()));
}

// In these rows a matching outer pair goes only when the same quote character does not occur
// between its two ends. `"echo 'x'"` loses its quotes, but `"a b" "c"` keeps them: the plain rule
// of one pair would leave `a b" "c`, which no longer separates the words.
TEST(ProfileEngineRead, CommandKeepsOuterQuotesOnlyWhenTheyBelongToItsWords) {
  const struct {
    const char* what;
    std::string file;
    std::optional<std::string> expected;
  } cases[] = {
      {"quoted program and arguments",
       "[S]\nk=\"C:\\Program Files\\7-Zip\\7z.exe\" a \"D:\\b.7z\" \"C:\\Docs\"\n",
       "\"C:\\Program Files\\7-Zip\\7z.exe\" a \"D:\\b.7z\" \"C:\\Docs\""},
      {"single quotes", "[S]\nk='/bin/sh' '-c' 'echo started > out.txt'\n",
       "'/bin/sh' '-c' 'echo started > out.txt'"},
      {"program and quoted last argument", "[S]\nk=\"a b\" \"c\"\n", "\"a b\" \"c\""},
      {"blanks around go, inside stay", "[S]\nk =  \" a \"  \n", " a "},
      {"empty quotes", "[S]\nk=\"\"\n", ""},
      {"empty single quotes", "[S]\nk=''\n", ""},
      {"whole line in double quotes", "[S]\nk=\"cmd /c exit\"\n", "cmd /c exit"},
      {"whole line in single quotes", "[S]\nk='cmd /c exit'\n", "cmd /c exit"},
      {"the other quote inside", "[S]\nk=\"echo 'x'\"\n", "echo 'x'"},
      {"one quote alone", "[S]\nk=\"\n", "\""},
      {"quotes that do not match", "[S]\nk=\"a'\n", "\"a'"},
      {"unquoted", "[S]\nk=a b\n", "a b"},
      {"empty", "[S]\nk=\n", ""},
      {"missing", "[S]\nj=1\n", std::nullopt},
      {"no equals sign", "[S]\nk\n", std::nullopt},
  };
  for (const auto& c : cases) {
    // The file says [S] and k while the question says s and K, so each row that finds a value also
    // matches its names without case.
    EXPECT_EQ(profile_engine::find_command_value(c.file, "s", "K"), c.expected) << c.what;
  }
  // Cut like every value, kept quotes counted; "" when missing.
  const std::string file = "[S]\nq=\"" + std::string(148, 'x') + "\" \"\"\np=\"" + std::string(149, 'y') + "\"\n";
  // A size of 150 leaves 149 characters beside the terminator. The opening quote counts as one of
  // them, so 148 of the x remain.
  EXPECT_EQ(profile_engine::get_command_string(file, "S", "q", 150), "\"" + std::string(148, 'x'));
  // The whole value is 1 + 148 + 4 = 153 characters, so 154 is the smallest size that returns it
  // uncut.
  EXPECT_EQ(profile_engine::get_command_string(file, "S", "q", 154), "\"" + std::string(148, 'x') + "\" \"\"");
  // As written the value has 151 characters. Its quotes go before the cut, and the 149 left just
  // fit; cutting first would leave the opening quote and lose a y.
  EXPECT_EQ(profile_engine::get_command_string(file, "S", "p", 150), std::string(149, 'y'));
  EXPECT_EQ(profile_engine::get_command_string(file, "S", "none", 150), "");
}

TEST(ProfileEngineRead, StringCutAndFallback) {
  const std::string value(200, 'x');
  const std::string file = "[S]\nlong=" + value + "\nq=\"" + std::string(149, 'y') + "\"\n";
  // The size counts the terminator as the Windows functions do, so 150 yields at most 149
  // characters.
  EXPECT_EQ(get_string(file, "S", "long", "", 150), std::string(149, 'x'));
  EXPECT_EQ(get_string(file, "S", "long", "", 65536), value);
  // A size of 1 has room for the terminator alone, and 0 for nothing. Zero needs its own check,
  // since an unsigned 0 - 1 wraps to a huge limit and would let the whole value through.
  EXPECT_EQ(get_string(file, "S", "long", "", 1), "");
  EXPECT_EQ(get_string(file, "S", "long", "", 0), "");
  // The quotes go before the cut: the value itself is 149 characters.
  EXPECT_EQ(get_string(file, "S", "q", "", 150), std::string(149, 'y'));
  // The fallback loses its trailing blanks, and is cut like a value.
  EXPECT_EQ(get_string(file, "S", "none", " one two  ", 150), " one two");
  EXPECT_EQ(get_string(file, "S", "none", "abcdef", 4), "abc");
  // The fallback stands in for a missing value only; a value that had to be cut is still the
  // answer.
  EXPECT_EQ(get_string(file, "S", "long", "fallback", 150), std::string(149, 'x'));
  // A whole-character rule decides where a cut may fall.
  const auto pairs = [](const std::string&, std::size_t limit) -> std::size_t {
    // The rule receives the text and the highest length allowed, and returns the length to keep,
    // which must not exceed that limit. This one stands for characters of two bytes each.
    return limit - limit % 2;
  };
  // The limit passed is 149, already without the terminator, and rounds down to 148. Had the rule
  // been given 150, all 150 would have stayed.
  EXPECT_EQ(get_string(file, "S", "long", "", 150, pairs), std::string(148, 'x'));
}

struct IntCase {
  std::string value;
  // The fallback is signed but comes back as unsigned 32 bits, so -1 is expected as 0xFFFFFFFF.
  // Most rows use 5 so that a result of 0 can't be mistaken for the fallback.
  std::int32_t fallback;
  std::uint32_t expected;
};

// Text without a leading number gives 0; the fallback is for a missing or empty value. Large
// numbers wrap modulo 2^32: 4294967297 is 2^32 + 1 and gives 1, and its negative gives -1, which
// is 0xFFFFFFFF.
TEST(ProfileEngineRead, Integers) {
  const IntCase cases[] = {
      {"12", 5, 12},
      {"  12  ", 5, 12},
      {"+12", 5, 12},
      {"-1", 5, 0xFFFFFFFFu},
      {"-32769", 5, static_cast<std::uint32_t>(-32769)},
      {"12abc", 5, 12},
      {"1.5", 5, 1},
      {"abc", 5, 0},
      // Base prefixes, detected as the Windows conversion does.
      {"0x1F", 5, 31},
      {"0x1f", 5, 31},
      {"-0x10", 5, static_cast<std::uint32_t>(-16)},
      {"+0x10", 5, 16},
      {"  0x10  ", 5, 16},
      {"0o17", 5, 15},
      {"0b101", 5, 5},
      {"0b102", 5, 2},       // the digits of the base only
      {"0o19", 5, 1},
      {"0xffzz", 5, 255},
      {"0xFFFFFFFF", 5, 0xFFFFFFFFu},
      {"0x100000001", 5, 1},  // modulo 2^32 as decimals are
      {"0x", 5, 0},
      {"0xg", 5, 0},
      {"0X1F", 5, 0},        // an upper-case prefix is no prefix: 0, then the X ends it
      {"0B101", 5, 0},
      {"00x10", 5, 0},
      {"012", 5, 12},        // a leading zero alone means no octal
      {"0", 5, 0},
      {"- 0x10", 5, 0},
      {"- 3", 5, 0},
      {"--1", 5, 0},
      {"+", 5, 0},
      {"\"7\"", 5, 7},
      {"\"7", 5, 0},
      {"2147483648", 5, 2147483648u},
      {"4294967295", 5, 4294967295u},
      {"4294967296", 5, 0},
      {"4294967297", 5, 1},
      {"-4294967297", 5, 0xFFFFFFFFu},
      {"", 5, 5},
      {"\"\"", 5, 5},
      {"", -1, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    // The text goes through a real profile line, so blanks and quotes are removed before the
    // conversion: `"7"` reads as 7, and `""` is empty and takes the fallback.
    EXPECT_EQ(get_int("[S]\nk=" + c.value + "\n", "S", "k", c.fallback), c.expected)
        << "value [" << c.value << "]";
  }
  EXPECT_EQ(get_int("[S]\nk=1\n", "S", "other", -3), static_cast<std::uint32_t>(-3));
  // A key without an equals sign holds no value, so it takes the fallback like a missing key and
  // does not count as 0.
  EXPECT_EQ(get_int("[S]\nk\n", "S", "k", 9), 9u);
}

struct NamesCase {
  const char* what;
  std::string file;
  std::size_t buffer;
  // Each name is followed by its NUL, so the s suffix is needed to keep the text after the first
  // one. An octal escape takes up to three digits: a name starting with 0 to 7 right after \0
  // would need a split literal.
  std::string expected;
};

// A list is whole only up to buffer - 2 bytes, and a longer one is cut to that length. "ab\0cd\0"
// has 6 bytes: a buffer of 8 returns all of it, 7 returns 5 bytes and 6 returns 4, even inside a
// name.
TEST(ProfileEngineRead, SectionNames) {
  const NamesCase cases[] = {
      {"file order", "[B]\nk=1\n[a]\n[C]\n", 100, "B\0a\0C\0"s},
      {"trimmed, duplicates listed", "[ B ]\n[b]\n", 100, "B\0b\0"s},
      {"no sections", "k=1\n;[A]\n", 100, ""},
      {"empty name left out", "[]\n[A]\n", 100, "A\0"s},
      {"one byte to spare fits", "[ab]\n[cd]\n", 8, "ab\0cd\0"s},
      {"exactly fitting list is cut", "[ab]\n[cd]\n", 7, "ab\0cd"s},
      {"cut inside a name", "[ab]\n[cd]\n", 6, "ab\0c"s},
      {"cut after a NUL", "[ab]\n[cd]\n", 5, "ab\0"s},
      {"buffer of two", "[ab]\n", 2, ""},
      {"buffer of zero", "[ab]\n", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get_section_names(c.file, c.buffer), c.expected) << c.what;
  }
}

TEST(ProfileEngineRead, SectionNamesCutAt2000) {
  std::string file;
  std::string list;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "Section" + std::to_string(i);
    file += "[" + name + "]\r\nDateType=day\r\n";
    list += name + '\0';
  }
  // The list has 10 * 9 + 90 * 10 + 200 * 11 = 3190 bytes. If it were too short nothing would be
  // cut and the next check would prove nothing, hence ASSERT.
  ASSERT_GT(list.size(), 2000u);
  // 2000 - 2 = 1998 bytes remain. The first 100 names take 990 and the next 91 take 1001, so the
  // result ends 7 bytes into "Section191".
  EXPECT_EQ(get_section_names(file, 2000), list.substr(0, 1998));
}

struct WriteCase {
  const char* what;
  std::string file;
  std::string section, key, value;
  // The complete file after the write, compared byte for byte, so a change to a comment, a blank
  // or a line end elsewhere fails the row too.
  std::string expected;
};

TEST(ProfileEngineWrite, KeepsEverythingButTheValue) {
  const WriteCase cases[] = {
      {"value replaced, spacing and comments kept",
       "; top\r\n[A]\r\n  k =  old  \r\n\r\nother=1\r\n", "A", "k", "new",
       "; top\r\n[A]\r\n  k =  new  \r\n\r\nother=1\r\n"},
      {"quoted old value replaced whole", "[A]\nk=\"old\"\n", "A", "k", "new", "[A]\nk=new\n"},
      {"names matched without case, spelling kept", "[Abc]\nKey=1\n", "aBC", "kEY", "2",
       "[Abc]\nKey=2\n"},
      {"empty old value with trailing blanks", "[A]\nk=   \n", "A", "k", "v", "[A]\nk=v   \n"},
      {"empty value written", "[A]\nk=old\n", "A", "k", "", "[A]\nk=\n"},
      {"first duplicate key changed", "[A]\nk=1\nk=2\n", "A", "k", "x", "[A]\nk=x\nk=2\n"},
      {"key without equals sign gets one", "[A]\nk\nj=1\n", "A", "k", "v", "[A]\nk=v\nj=1\n"},
      {"key added after the last entry, before the next section's comment",
       "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n", "A", "k", "v",
       "[A]\r\nx=1\r\nk=v\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
      {"key added to the first of duplicate sections", "[A]\nx=1\n[a]\nk=2\n", "A", "k", "v",
       "[A]\nx=1\nk=v\n[a]\nk=2\n"},
      {"key added to an empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
      {"key added using the line's own ending", "[A]\rx=1\r", "A", "k", "v", "[A]\rx=1\rk=v\r"},
      {"key added to a last line without line end", "[A]\r\nx=1", "A", "k", "v",
       "[A]\r\nx=1\r\nk=v"},
      {"key above the first section is not the key", "k=1\n[A]\n", "A", "k", "v",
       "k=1\n[A]\nk=v\n"},
      {"section appended with the file's line ending", "[A]\r\nx=1\r\n", "B", "k", "v",
       "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
      {"section appended after a last line without line end", "[A]\nx=1", "B", "k", "v",
       "[A]\nx=1\n[B]\nk=v\n"},
      {"section appended after trailing comment", "[A]\n; end\n", "B", "k", "v",
       "[A]\n; end\n[B]\nk=v\n"},
      {"empty file", "", "B", "k", "v", "[B]\nk=v\n"},
      {"new names are written trimmed", "", " B ", "\tk ", "v", "[B]\nk=v\n"},
      {"other bytes untouched", "[A]\nk=1\nz=\xFF\xC3\n", "A", "k", "2", "[A]\nk=2\nz=\xFF\xC3\n"},
  };
  for (const auto& c : cases) {
    // The default line end is "\n" for every row, so a CRLF or lone CR on an added line can only
    // have been taken from the file itself.
    const std::string written = set_string(c.file, c.section, c.key, c.value, "\n");
    EXPECT_EQ(written, c.expected) << c.what;
    // Reading back proves that write and read choose the same section and key: a value put into a
    // later duplicate would stay hidden. New values in this table must have no outer blanks or
    // quotes, since the read would strip them.
    EXPECT_EQ(find_value(written, c.section, c.key), c.value) << c.what;
  }
}

// The last argument of set_string matters when the file has no line end to copy, as with an empty
// one; both the new header and the key line then use it.
TEST(ProfileEngineWrite, NewFileUsesTheDefaultLineEnd) {
  EXPECT_EQ(set_string("", "A", "k", "v", "\r\n"), "[A]\r\nk=v\r\n");
  // A file that already has a line ending keeps its own.
  EXPECT_EQ(set_string("[A]\n", "B", "k", "v", "\r\n"), "[A]\n[B]\nk=v\n");
}

}  // namespace
