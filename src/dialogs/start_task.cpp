#include "dialogs/start_task.h"

#include "base/box.h"
#include "base/oledate.h"
#include "dialogs/decline.h"
#include "helpers/file_tools.h"
#include "helpers/text.h"
#include "platform/dialog.h"
#include "platform/process.h"
#include "report/report.h"
#include "scheduling/prerequisites.h"
#include "settings/texts.h"

namespace app_code {

using globals::kCrLf;

void Do_the_Duty_Sections_Yes(const std::wstring& path, const std::wstring& section,
                              const std::wstring& next_date, const std::wstring& next_label) {
  globals::guarded(L"Do_the_Duty_Sections_Yes", [&] {
    const std::uint8_t mode = Get_Window_Mode(path, section);
    // Quotes around a command's first and last word are its own; a pair around the whole
    // line goes, as for every value.
    const std::wstring command =
        api::API_GetProfileCommand(path, section, globals::kTaskCommand);
    const std::wstring dont_ask = api::API_GetProfileString(path, section, globals::kDontAskLater);
    const std::wstring again_question =
        settings::common_text(path, globals::kDoItAgainText, globals::kDoItAgainTextDefault);
    const std::wstring started_text =
        section + L" " +
        settings::common_text(path, globals::kYesActionText, globals::kYesActionTextDefault);
    const std::wstring confirm_question =
        settings::common_text(path, globals::kYesActionTxt2, globals::kYesActionTxt2Default);
    const bool antivirus =
        api::API_GetProfileString(path, section, globals::kTaskType) == globals::kAntivirus;

    // A command line longer than a value can be is seen cut, and a cut command line is not
    // what the user wrote: it might run the wrong program or lose arguments. It is never
    // started; the task stays due until the setting is fixed.
    if (scheduling::command_is_cut(path, section, L"Do_the_Duty_Sections_Yes", report::boxes()))
      return;

    while (true) {
      if (command.empty()) {
        // A task without a command is a plain reminder: Yes only moves its date on.
        Do_the_Duty_Sections_Write_Values(path, section, next_date);
        return;
      }
      std::wstring reference;
      double before = 0;
      if (antivirus) {
        reference = Get_ReferenceFile(path, section, L"");
        before = tools::LastWriteTime(reference);
      }
      if (!Do_the_Duty_Sections_Yes_Execute_Command(command, mode)) return;
      if (dont_ask == globals::kTrue && !antivirus) {
        Do_the_Duty_Sections_Write_Values(path, section, next_date);
        return;
      }

      std::wstring outcome;
      if (antivirus) {
        // The command runs on its own; this box is how the user says it has finished.
        platform::show_message_box(
            settings::value_or(path, section, globals::kBeforeEndText,
                               L"Has the task " + section + L" been finished ?"),
            globals::kStyleWait, section);
        const double after = tools::LastWriteTime(reference);
        const std::wstring line =
            oledate::earlier(before, after)
                ? settings::value_or(path, section, globals::kShowGoodText, globals::kShowGoodTextDefault)
                : settings::value_or(path, section, globals::kShowBadText, globals::kShowBadTextDefault);
        outcome = kCrLf + line + L" " + reference + L"." + kCrLf;
      }

      const std::wstring title =
          section + L" (" + tools::TrimNextDateText(next_label) + L" " + next_date + L")";
      const std::wstring message = started_text + kCrLf + outcome + kCrLf + confirm_question;
      if (platform::show_message_box(message, globals::kStyleQuestion, title) == globals::kIdYes) {
        Do_the_Duty_Sections_Write_Values(path, section, next_date);
        return;
      }
      if (platform::show_message_box(again_question, globals::kStyleQuestion, section) !=
          globals::kIdYes)
        return;
    }
  });
}

bool Do_the_Duty_Sections_Yes_Execute_Command(const std::wstring& command, std::uint8_t window_mode) {
  return globals::guarded(L"Do_the_Duty_Sections_Yes_Execute_Command", false, [&](bool& started) {
    started = platform::start_process(command, window_mode) > 0;
  });
}

std::uint8_t Get_Window_Mode(const std::wstring& path, const std::wstring& section) {
  // After a failure the window is shown maximized.
  return globals::guarded(L"Get_Window_Mode", std::uint8_t{3}, [&](std::uint8_t& mode) {
    const std::wstring v = api::API_GetProfileString(path, section, globals::kWindowMode);
    mode = (v == L"0") ? 0 : (v == L"2") ? 2 : (v == L"3") ? 3 : 1;
  });
}

}  // namespace app_code
