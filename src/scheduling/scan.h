// The due-task scan: before any question is asked, every task section is checked for its
// configuration and the due ones are collected, in file order.
#pragma once

#include <string>

#include "report/findings.h"

namespace app_code {

// The due list: the names of all due task sections, each followed by one NUL. Reports
// missing and illegal DateType values on the way; a missing one sets config_error (which the
// scan never clears). Empty after a failure.
std::wstring Check_all_Sections(const std::wstring& path, bool& config_error);

// The section name followed by one NUL when the task is due, otherwise "".
std::wstring Check_all_Sections_Duties(const std::wstring& path, const std::wstring& section,
                                       bool& config_error);

// The same two, telling what they find to findings instead of in boxes (the forms above
// tell report::boxes()). The decisions are the same whatever the findings do with them.
std::wstring Check_all_Sections(const std::wstring& path, bool& config_error,
                                report::Findings& findings);
std::wstring Check_all_Sections_Duties(const std::wstring& path, const std::wstring& section,
                                       bool& config_error, report::Findings& findings);

}  // namespace app_code
