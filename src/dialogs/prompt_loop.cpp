/*
 * Splits a NUL-separated list of due tasks and puts each one to the user in a Yes/No/Cancel box.
 * The labels are read once before the loop, while the task's own text, reminder and next date are
 * read on each turn. Yes passes the next date to the start routine and No to the decline routine,
 * so what gets written is the date the box showed. A single handler surrounds the whole loop.
 */
#include "dialogs/prompt_loop.h"

#include "base/box.h"
#include "dialogs/decline.h"
#include "dialogs/start_task.h"
#include "helpers/text.h"
#include "platform/dialog.h"
#include "report/report.h"
#include "scheduling/dates.h"
#include "settings/texts.h"

namespace app_code {

using globals::kCrLf;
using globals::kTab;

void Do_the_Duty_Sections(const std::wstring& path, const std::wstring& due_list) {
  std::wstring section;  // named in the failure report, so kept outside the handler
  try {
    // Each name ends in one NUL, so counting NULs counts tasks: "A\0B\0" gives 2, the figure after
    // the slash in the titles.
    const std::int16_t total = globals::ToInt16(tools::CountInStr(due_list, std::wstring(1, L'\0')));

    const std::wstring start_label =
        settings::common_text(path, globals::kStartText, globals::kStartTextDefault);
    const std::wstring yes_line =
        settings::common_text(path, globals::kYesText, globals::kYesTextDefault);
    const std::wstring no_line = settings::common_text(path, globals::kNoText, globals::kNoTextDefault);
    const std::wstring cancel_line =
        settings::common_text(path, globals::kCancelText, globals::kCancelTextDefault);
    const std::wstring since_label =
        settings::common_text(path, globals::kSinceDateText, globals::kSinceDateTextDefault);
    const std::wstring next_label =
        settings::common_text(path, globals::kNextDateText, globals::kNextDateTextDefault);

    std::size_t start = 0;
    std::int16_t number = 0;
    while (true) {
      // An empty list, or a last name without its NUL, ends up here and is reported by the handler
      // below.
      const std::size_t p = due_list.find(L'\0', start);
      if (p == std::wstring::npos)
        throw globals::Failure(globals::kErrInvalidCall, L"Invalid procedure call or argument");
      section = due_list.substr(start, p - start);
      number = globals::ToInt16(number + 1);

      const std::wstring task_text =
          settings::value_or(path, section, globals::kTaskText, section);
      const double reminder = Get_ReminderDate(path, section);
      // The next date is fixed now, before the box: a date counted from the present moment
      // must not drift while the box stays open.
      std::wstring next = Get_NextDate(reminder, path, section);
      // The user sees the no-date mark "-", never "0". Do_the_Duty_Sections_Write_Values stores
      // either as an empty date, so the swap does not change what is written.
      if (next == globals::kNoNextDate) next = globals::kNoDateMark;

      const std::wstring prompt = start_label + kTab + task_text + kCrLf + kCrLf + since_label +
                                  Get_SinceDateDiff(reminder, path, section) + kCrLf +
                                  next_label + next + kCrLf + kCrLf + yes_line + kCrLf +
                                  no_line + kCrLf + cancel_line;
      const std::wstring title = L"Task " + std::to_wstring(number) + L"/" +
                                 std::to_wstring(total) + L": " + section;

      const int answer = platform::show_message_box(prompt, globals::kStyleYesNoCancel, title);
      if (answer == globals::kIdYes)
        Do_the_Duty_Sections_Yes(path, section, next, next_label);
      else if (answer == globals::kIdNo)
        Do_the_Duty_Sections_No(path, section, next);

      start = p + 1;
      // With "A\0B\0" (size 4), start is 2 after A and 3 is less than 4, so B is asked; after B
      // start is 4 and the loop ends. One extra closing NUL ends it too.
      if (start + 1 >= due_list.size()) break;  // only the closing NUL was left
    }
  } catch (...) {
    globals::Show_ErrorMessage(L"Do_the_Duty_Sections: " + section);
  }
}

}  // namespace app_code
