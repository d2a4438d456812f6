// Facts about the running executable and its command line.
#pragma once

#include <string>

namespace platform {

struct VersionInfo {
  std::wstring product_name;   // "Morvalen"
  int major = 0;
  int minor = 0;
  std::wstring description;    // the file description
  std::wstring copyright;
};

// The directory of the running executable (symbolic links resolved), without a trailing
// separator except at a root. Throws globals::Failure when it cannot be determined.
std::wstring program_directory();

// The executable's file name without directory and extension.
std::wstring executable_base_name();

// The product facts embedded in the executable. Throws globals::Failure when unreadable.
VersionInfo version_info();

// The command-line arguments as one text: everything after the program's own path.
std::wstring command_line_arguments();

// True when the program's logic runs inside a host process whose main executable is not
// the program itself (no such module loaded under the executable's name).
bool is_hosted_run();

// The separator the platform puts between a directory and a file name.
wchar_t path_separator();

// The folder where the user's own settings of programs live, without a trailing separator:
// on Linux $XDG_CONFIG_HOME when it holds an absolute path, otherwise ~/.config (from $HOME).
// Empty where there is no such place: on Windows, where the settings live beside the
// program, or when no home directory is known. Reads the environment only; creates nothing.
std::wstring user_config_directory();

}  // namespace platform
