// Prerequisites of "antivirus" tasks: such a task shows its success in the modification time
// of a reference file, so it is offered only when its command and reference file are set
// and the file can be found.
#pragma once

#include <string>

namespace app_code {

// True when the task may be offered: always for tasks that are not "antivirus"; for those,
// when TaskCommand and ReferenceFile are given and the file is found. Each missing piece is
// told in its own box. False after a failure.
bool Check_all_Sections_Duties_Specials(const std::wstring& path, const std::wstring& section);

// The path under which the reference file exists: as given (absolute, or relative to the
// current directory), else under the program directory. reference "" means the section's
// ReferenceFile. When found nowhere, the places searched are shown and "" is returned.
std::wstring Get_ReferenceFile(const std::wstring& path, const std::wstring& section,
                               const std::wstring& reference);

}  // namespace app_code
