// File helpers of the task logic: the existence test and a file's last-write time as the
// task procedures want them (failures reported or raised with the program's numbers), and
// the path of a file beside the program. The current directory is platform/file_system.h's.
#pragma once

#include <string>

namespace tools {

// True when a file (not a directory) exists at path; a relative path is resolved against
// the current directory. Empty path: false. Neutral result on failure: false.
bool FileExists(const std::wstring& path);

// The file's last modification time as a local date. Throws globals::Failure (53) when no
// file can be found under path: the caller's procedure reports it.
double LastWriteTime(const std::wstring& path);

}  // namespace tools

namespace app_code {

// The program directory, a separator and file_name. "" after a failure.
std::wstring Add_AppPath(const std::wstring& file_name);

}  // namespace app_code
