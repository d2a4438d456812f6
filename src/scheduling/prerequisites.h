// Prerequisites of tasks: an "antivirus" task shows its success in the modification time of
// a reference file, so it is offered only when its command and reference file are set and
// the file can be found; and no task's command is started when it would be seen cut.
#pragma once

#include <string>

#include "report/findings.h"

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

// The same two, telling what they find to findings instead of in boxes.
bool Check_all_Sections_Duties_Specials(const std::wstring& path, const std::wstring& section,
                                        report::Findings& findings);
std::wstring Get_ReferenceFile(const std::wstring& path, const std::wstring& section,
                               const std::wstring& reference, report::Findings& findings);

}  // namespace app_code

namespace scheduling {

// True when the section's TaskCommand is longer than a value can be, so that it would be
// seen cut and must not be started; that is told to findings (under report_name, the
// procedure that would have started it). False for a command that fits or is empty.
bool command_is_cut(const std::wstring& path, const std::wstring& section,
                    const std::wstring& report_name, report::Findings& findings);

}  // namespace scheduling
