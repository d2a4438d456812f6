// The window of the view of the chores: a heading, a table of tasks, a table of problems
// and three actions. Linux: a GTK 3 window from a module loaded only when it is shown;
// Windows: a dialog with common-controls list views.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ViewContent {
  std::wstring title;
  std::wstring heading;                           // lines separated by "\n"
  std::vector<std::wstring> task_headers;         // six
  std::vector<std::vector<std::wstring>> tasks;   // rows of six
  std::vector<bool> due;                          // per row: shown in bold
  std::vector<std::wstring> problem_headers;      // three
  std::vector<std::vector<std::wstring>> problems;  // rows of three
  // Button labels, the letter after "&" underlined; an empty ask_label: no such button.
  std::wstring ask_label, edit_label, close_label;
};

enum class ViewAction { close, ask_now, edit };

// True when the window can be shown: a desktop, and on Linux the window module with GTK.
bool view_window_available();

// Shows the window with content (or puts content into the window already up), waits for
// the user's action and returns it. The window stays up, taking no input, until the next
// call or close_view_window.
ViewAction show_view_window(const ViewContent& content);

void close_view_window();

}  // namespace platform
