#include "dialogs/decline.h"

#include "base/box.h"
#include "platform/dialog.h"
#include "report/report.h"
#include "settings/texts.h"

namespace app_code {

void Do_the_Duty_Sections_No(const std::wstring& path, const std::wstring& section,
                             const std::wstring& next_date) {
  globals::guarded({L"Do_the_Duty_Sections_No: ", section}, [&] {
    const std::wstring notice =
        settings::common_text(path, globals::kNoActionText, globals::kNoActionTextDefault);
    const std::wstring message = section + L" " + notice + L" " + next_date + L".";
    // The schedule is written first: the notice reports what has already happened, so it
    // is not shown when nothing (or not all) could be written.
    if (Do_the_Duty_Sections_Write_Values(path, section, next_date))
      platform::show_message_box(message, globals::kStyleOk, std::nullopt);
  });
}

bool Do_the_Duty_Sections_Write_Values(const std::wstring& path, const std::wstring& section,
                                       const std::wstring& next_date) {
  return globals::guarded(L"Do_the_Duty_Sections_Write_Values", false, [&](bool& all_written) {
    const std::wstring stored =
        (next_date == globals::kNoDateMark || next_date == globals::kNoNextDate) ? L"" : next_date;
    const std::wstring title = L"Do_the_Duty_Sections_Write_Values";
    // The user may have removed or renamed the task while its prompt was open: that is no
    // error worth a box, and writing its date would bring back a stub of the task.
    auto gone = [&] {
      platform::write_log_line(L"The task '" + section + L"' is no longer in " + path +
                     L"; its date has not been written.");
    };
    all_written = true;
    if (api::API_GetProfileString(path, section, globals::kDateType) == globals::kDateTypeOnce) {
      const api::TaskWrite w =
          api::WriteTaskValue(path, section, globals::kDateType, globals::kDateTypeNone);
      if (w == api::TaskWrite::task_gone) {
        gone();
        all_written = false;
        return;
      }
      if (w == api::TaskWrite::refused) {
        platform::show_message_box(L"Error while writing to ini-file: DateType='none' !",
                                   globals::kStyleError, title);
        all_written = false;
      }
    }
    switch (api::WriteTaskValue(path, section, globals::kDateRemind, stored)) {
      case api::TaskWrite::written: break;
      case api::TaskWrite::task_gone:
        gone();
        all_written = false;
        break;
      case api::TaskWrite::refused:
        platform::show_message_box(L"Error while writing to ini-file: sDate='" + stored + L"' !",
                                   globals::kStyleError, title);
        all_written = false;
        break;
    }
  });
}

}  // namespace app_code
