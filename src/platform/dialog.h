// Message boxes and the beep: the only way the program talks to its user.
//
// A box is modal: show_message_box returns only once the user has answered. The prompt may
// hold CR LF line breaks and tabs. Styles and answers are the Windows numbers of
// base/box.h. Nothing here fails: a box that cannot be shown answers as if dismissed
// (OK for an OK box, Cancel for a question).
#pragma once

#include <optional>
#include <string>

namespace platform {

// Shows a box; title absent means the application title "morvalen".
int show_message_box(const std::wstring& prompt, int style,
                     const std::optional<std::wstring>& title);

// One line for the program's log, for what a run tells nobody in a box: on Linux standard
// error, which is the journal for a scheduled run, as "morvalen: " and the line; nothing on
// Windows, where the program has no console.
void write_log_line(const std::wstring& line);

// A short default system sound; returns at once.
void beep();

}  // namespace platform
