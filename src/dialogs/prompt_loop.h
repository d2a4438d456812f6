// The task prompt loop: every due task is put to the user in turn in a Yes/No/Cancel box
// that names it, says how long it has been due and when it would next be due.
#pragma once

#include <string>

namespace app_code {

// Asks about each task of the due list (names each followed by one NUL), in order.
// Yes starts the task, No skips it to its next date, anything else leaves it untouched.
// A failure is reported under "Do_the_Duty_Sections: <section>" and ends the loop.
void Do_the_Duty_Sections(const std::wstring& path, const std::wstring& due_list);

}  // namespace app_code
