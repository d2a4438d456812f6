#include "scheduling/prerequisites.h"

#include "base/box.h"
#include "helpers/file_tools.h"
#include "platform/dialog.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "report/report.h"
#include "settings/keys.h"
#include "settings/profile_wrappers.h"

namespace app_code {

using globals::kCrLf;

bool Check_all_Sections_Duties_Specials(const std::wstring& path, const std::wstring& section) {
  return globals::guarded(L"Check_all_Sections_Duties_Specials", false, [&](bool& result) {
    if (api::API_GetProfileString(path, section, globals::kTaskType) != globals::kAntivirus) {
      result = true;
      return;
    }
    bool ok = true;
    if (api::API_GetProfileCommand(path, section, globals::kTaskCommand).empty()) {
      platform::beep();
      platform::show_message_box(section + L": TaskCommand must be given !", globals::kStyleOk,
                                 std::nullopt);
      ok = false;
    }
    const std::wstring ref = api::API_GetProfileString(path, section, globals::kReferenceFile);
    if (ref.empty()) {
      platform::beep();
      platform::show_message_box(section + L": ReferenceFile must be given !", globals::kStyleOk,
                                 std::nullopt);
      return;
    }
    // Looked up even when the command is missing, so that one run tells every problem.
    if (Get_ReferenceFile(path, section, ref).empty()) ok = false;
    result = ok;
  });
}

std::wstring Get_ReferenceFile(const std::wstring& path, const std::wstring& section,
                               const std::wstring& reference) {
  return globals::guarded(L"Get_ReferenceFile", std::wstring(), [&](std::wstring& result) {
    std::wstring ref = reference;
    if (ref.empty()) ref = api::API_GetProfileString(path, section, globals::kReferenceFile);
    if (tools::FileExists(ref)) {
      result = ref;
      return;
    }
    const std::wstring beside_program = Add_AppPath(ref);
    if (tools::FileExists(beside_program)) {
      result = beside_program;
      return;
    }
    platform::beep();
    platform::show_message_box(section + L": the ReferenceFile " + ref + L" could not be found !" +
                                   kCrLf + kCrLf + L"Searched paths beneath the public ones:" +
                                   kCrLf + L"- " + platform::current_directory() + kCrLf + L"- " +
                                   platform::program_directory(),
                               globals::kStyleError, L"Get_ReferenceFile");
  });
}

}  // namespace app_code
