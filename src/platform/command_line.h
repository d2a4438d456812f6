// Splitting a command line into a program and its arguments, the way a POSIX shell splits
// words, for the Linux process start.
//
// Only the quoting rules are followed: blanks, tabs and line breaks separate words; single quotes keep
// everything literally; double quotes keep everything but let a backslash escape " \ $ `
// and a line break; outside quotes a backslash takes the next character literally. Nothing
// is ever expanded: no variables, no wildcards, no command substitution, no redirection or
// pipes. A task command is one program with arguments, and a settings file must not be able
// to run shell code behind the user's back.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The words of command_line, quotes removed. Throws globals::Failure (5) when a quote is not
// closed. A line of blanks gives no words at all.
std::vector<std::string> split_command_line(const std::string& command_line);

}  // namespace platform
