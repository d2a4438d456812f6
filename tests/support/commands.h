// Command lines for tests that start real processes, and waiting for their traces.
#pragma once

#include <string>

namespace testing_support {

// A command line that appends one line to file.
std::wstring append_line_command(const std::wstring& file);
// The same, written so that the command line begins and ends with a quote.
std::wstring quoted_append_line_command(const std::wstring& file);
// A command line that rewrites file (so its last-write time moves on).
std::wstring rewrite_command(const std::wstring& file);
// A command line naming a program that does not exist.
std::wstring missing_program_command();

// Number of lines in file once it reaches `expected`, or what it has after a few seconds.
int wait_for_lines(const std::wstring& file, int expected);
// Waits (a few seconds at most) until file's last-write time differs from `before`.
void wait_for_change(const std::wstring& file, double before);

}  // namespace testing_support
