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
    // The schedule is written first: the notice reports what has already happened.
    Do_the_Duty_Sections_Write_Values(path, section, next_date);
    platform::show_message_box(message, globals::kStyleOk, std::nullopt);
  });
}

void Do_the_Duty_Sections_Write_Values(const std::wstring& path, const std::wstring& section,
                                       const std::wstring& next_date) {
  globals::guarded(L"Do_the_Duty_Sections_Write_Values", [&] {
    const std::wstring stored =
        (next_date == globals::kNoDateMark || next_date == globals::kNoNextDate) ? L"" : next_date;
    const std::wstring title = L"Do_the_Duty_Sections_Write_Values";
    if (api::API_GetProfileString(path, section, globals::kDateType) == globals::kDateTypeOnce &&
        !api::WritePrivateProfileString(path, section, globals::kDateType, globals::kDateTypeNone)) {
      platform::show_message_box(L"Error while writing to ini-file: DateType='none' !",
                                 globals::kStyleError, title);
    }
    if (!api::WritePrivateProfileString(path, section, globals::kDateRemind, stored)) {
      platform::show_message_box(L"Error while writing to ini-file: sDate='" + stored + L"' !",
                                 globals::kStyleError, title);
    }
  });
}

}  // namespace app_code
