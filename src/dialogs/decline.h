// Declining a task and writing its schedule. A task's reminder date moves on in exactly one
// place, Do_the_Duty_Sections_Write_Values: after a confirmed start and after a No.
#pragma once

#include <string>

namespace app_code {

// No to the task prompt: the task is skipped to its next date, then the user is told so
// (not when the date could not be written: the user has been told that instead).
void Do_the_Duty_Sections_No(const std::wstring& path, const std::wstring& section,
                             const std::wstring& next_date);

// Stores next_date as the new DateRemind ("" for the no-date marks "-" and "0") and retires
// a "once" task to "none". True when every write was made. A refused write is shown to the
// user; a task whose section has gone from the file meanwhile is not brought back (one line
// on standard error says so). Either way the run goes on.
bool Do_the_Duty_Sections_Write_Values(const std::wstring& path, const std::wstring& section,
                                       const std::wstring& next_date);

}  // namespace app_code
