// File-system facts: existence of a file, its last-write time, the current directory, and
// whether the user may put a new file into a folder.
#pragma once

#include <string>

namespace platform {

// True when a regular file (not a directory) exists at path; a relative path is resolved
// against the current directory. Empty path: false.
bool is_regular_file(const std::wstring& path);

// Why the existing file at path cannot be opened for reading, in the system's own words
// (no permission; on Windows also a file another program holds open without sharing it);
// "" when it can be read. Never fails.
std::wstring unreadable_reason(const std::wstring& path);

// The process's working directory, without a trailing separator except at a root.
std::wstring current_directory();

// The file's last modification time as a local OLE date. Throws globals::Failure (53, file
// not found) when no file can be found under path.
double last_write_time(const std::wstring& path);

// True when folder is a directory in which this user may create a file. Never fails: any
// doubt is false.
bool folder_takes_new_files(const std::wstring& folder);

}  // namespace platform
