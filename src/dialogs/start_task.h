// Starting a task: its command is started, the user confirms that the job was done, and only
// then does the task's schedule move on. "antivirus" tasks also tell whether their reference
// file was updated. A start the user does not confirm may be repeated.
#pragma once

#include <cstdint>
#include <string>

namespace app_code {

// Yes to the task prompt. next_label is the prompt's next-date label; its title form (without
// tabs and no-break spaces) heads the confirmation box. Every way out but a confirmed (or, with
// DontAskLater, a started) task leaves the settings file untouched.
void Do_the_Duty_Sections_Yes(const std::wstring& path, const std::wstring& section,
                              const std::wstring& next_date, const std::wstring& next_label);

// Starts the command line in the given window mode without waiting. True when a process was
// started; a command that cannot be started is reported and gives false.
bool Do_the_Duty_Sections_Yes_Execute_Command(const std::wstring& command, std::uint8_t window_mode);

// The section's WindowMode: "0", "2" or "3" as such, anything else 1 (normal window).
std::uint8_t Get_Window_Mode(const std::wstring& path, const std::wstring& section);

}  // namespace app_code
