#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesTheWordsAShellWould) {
  EXPECT_EQ(platform::split_command_line(GetParam().line), GetParam().words) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    ::testing::Values(
        SplitCase{"prog", {"prog"}},
        SplitCase{"  prog \t a   b\t", {"prog", "a", "b"}},
        SplitCase{"", {}},
        SplitCase{" \t ", {}},
        // Single quotes keep everything, backslashes and double quotes included.
        SplitCase{"echo 'a  b' 'x\\y' '\"q\"'", {"echo", "a  b", "x\\y", "\"q\""}},
        // Double quotes: backslash escapes only " \ $ ` and stays before anything else.
        SplitCase{R"(echo "a \"b\" \\ \$ \` \n \x")", {"echo", R"(a "b" \ $ ` \n \x)"}},
        SplitCase{"echo \"it's\"", {"echo", "it's"}},
        // Outside quotes a backslash takes the next character, a blank too.
        SplitCase{R"(echo a\ b \"c\" \\d \'e)", {"echo", "a b", "\"c\"", "\\d", "'e"}},
        // Quoted parts join the word around them; empty quotes are an empty argument.
        SplitCase{"a'b c'\"d e\"f", {"ab cd ef"}},
        SplitCase{"prog '' \"\" x", {"prog", "", "", "x"}},
        // Backslash and line break join lines, inside and outside double quotes.
        SplitCase{"a\\\nb \"c\\\nd\"", {"ab", "cd"}},
        SplitCase{"echo trailing\\", {"echo", "trailing\\"}},
        // Nothing is expanded: variables, wildcards, substitutions, tilde, operators.
        SplitCase{"echo $HOME * ~ `id` $(id) a;b c|d >f", {"echo", "$HOME", "*", "~", "`id`", "$(id)", "a;b", "c|d", ">f"}},
        SplitCase{"echo \"$HOME\" '*'", {"echo", "$HOME", "*"}},
        // Bytes beyond ASCII pass unchanged.
        SplitCase{"\"/opt/Gr\xc3\xbc\xc3\x9f e/prog\" \xc3\xa4", {"/opt/Gr\xc3\xbc\xc3\x9f e/prog", "\xc3\xa4"}}));

TEST(SplitCommandLineErrors, UnterminatedQuoteIsInvalidCall) {
  for (const char* line : {"prog 'open", "prog \"open", "prog \"a\\\"", "'", "\"x\" 'y"}) {
    try {
      platform::split_command_line(line);
      ADD_FAILURE() << "no failure for " << line;
    } catch (const globals::Failure& f) {
      EXPECT_EQ(f.number(), globals::kErrInvalidCall) << line;
      EXPECT_FALSE(f.description().empty()) << line;
    }
  }
}

}  // namespace
