// Text for standard output and standard error, for the programs that print (the view's
// --list and --json, the answers to --help and --version).
//
// Texts go out as UTF-8 with "\n" line ends. On Windows a program without a console of its
// own writes to the console of the program that started it when there is one, and to the
// handles it was given (a pipe, a file) otherwise.
#pragma once

#include <string>

namespace platform {

// Writes text; false when it could not all be written (no output at all, a closed pipe).
bool write_output(const std::wstring& text);
bool write_error(const std::wstring& text);

// True where a program answers --help and --version on standard output, as command-line
// programs do on Linux; false where a desktop program answers them in a box (Windows).
bool prints_answers();

}  // namespace platform
