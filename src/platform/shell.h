// What the view of the chores asks of the desktop: opening a file in the user's editor,
// running a program of ours until it ends, and making a file from another one.
#pragma once

#include <string>

namespace platform {

// Opens the file with the program the desktop has for it (Linux: xdg-open; Windows: the
// program of its file type). Returns at once. Throws globals::Failure when nothing could
// be started.
void open_document(const std::wstring& path);

// The path of a program beside the running executable (".exe" added on Windows).
std::wstring sibling_program(const std::wstring& base_name);

// Runs the program without arguments and waits until it ends; its exit status. Throws
// globals::Failure when it cannot be started.
int run_and_wait(const std::wstring& program);

// Makes target (and the folders leading to it) as a copy of source, or empty when source is
// ""; never replaces a file that exists. Throws globals::Failure when it cannot.
void create_copy(const std::wstring& source, const std::wstring& target);

}  // namespace platform
