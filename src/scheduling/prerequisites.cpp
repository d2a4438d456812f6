/*
 * Decides whether a task's settings allow it to be offered or its command to be started.
 * Check_all_Sections_Duties_Specials lets tasks of other types through and, for "antivirus" ones,
 * checks the command and has Get_ReferenceFile search for the file. The forms without findings
 * pass report::boxes() to the full ones. Both full forms run inside report::guarded, which turns a
 * failure into a report and a neutral result; command_is_cut has no such guard, so an exception
 * there reaches its caller.
 */
#include "scheduling/prerequisites.h"

#include "base/box.h"
#include "helpers/file_tools.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "report/report.h"
#include "settings/keys.h"
#include "settings/profile_wrappers.h"

namespace app_code {

using globals::kCrLf;

bool Check_all_Sections_Duties_Specials(const std::wstring& path, const std::wstring& section) {
  return Check_all_Sections_Duties_Specials(path, section, report::boxes());
}

std::wstring Get_ReferenceFile(const std::wstring& path, const std::wstring& section,
                               const std::wstring& reference) {
  return Get_ReferenceFile(path, section, reference, report::boxes());
}

bool Check_all_Sections_Duties_Specials(const std::wstring& path, const std::wstring& section,
                                        report::Findings& findings) {
  // The false given here is also the answer when the body returns without setting result, as it
  // does for a missing reference file.
  return report::guarded(findings, report::Problem::failure, section,
                         L"Check_all_Sections_Duties_Specials", false, [&](bool& result) {
    // The comparison is exact, so "Antivirus" or a missing TaskType counts as another kind of task
    // and passes unchecked.
    if (api::API_GetProfileString(path, section, globals::kTaskType) != globals::kAntivirus) {
      result = true;
      return;
    }
    bool ok = true;
    if (api::API_GetProfileCommand(path, section, globals::kTaskCommand).empty()) {
      findings.tell(report::Problem::missing_task_command, section, L"",
                    {section + L": TaskCommand must be given !", globals::kStyleOk, std::nullopt});
      ok = false;
    }
    const std::wstring ref = api::API_GetProfileString(path, section, globals::kReferenceFile);
    if (ref.empty()) {
      // The check must stop after this message: Get_ReferenceFile takes an empty reference as a
      // request to read the setting itself and would only meet the same empty value again.
      findings.tell(report::Problem::missing_reference_file, section, L"",
                    {section + L": ReferenceFile must be given !", globals::kStyleOk, std::nullopt});
      return;
    }
    // Looked up even when the command is missing, so that one run tells every problem.
    if (Get_ReferenceFile(path, section, ref, findings).empty()) ok = false;
    result = ok;
  });
}

std::wstring Get_ReferenceFile(const std::wstring& path, const std::wstring& section,
                               const std::wstring& reference, report::Findings& findings) {
  return report::guarded(findings, report::Problem::failure, section, L"Get_ReferenceFile",
                         std::wstring(), [&](std::wstring& result) {
    std::wstring ref = reference;
    if (ref.empty()) ref = api::API_GetProfileString(path, section, globals::kReferenceFile);
    // The path as given comes first, so for a relative name a file in the current directory wins
    // over one of the same name beside the program.
    if (tools::FileExists(ref)) {
      result = ref;
      return;
    }
    const std::wstring beside_program = Add_AppPath(ref);
    if (tools::FileExists(beside_program)) {
      result = beside_program;
      return;
    }
    // Reached only when both places failed; result stays empty. The message names ref after the
    // setting has been filled in, so a caller that passed "" still sees which file was sought.
    findings.tell(report::Problem::reference_not_found, section, ref,
                  {section + L": the ReferenceFile " + ref + L" could not be found !" + kCrLf +
                       kCrLf + L"Searched paths beneath the public ones:" + kCrLf + L"- " +
                       platform::current_directory() + kCrLf + L"- " + platform::program_directory(),
                   globals::kStyleError, L"Get_ReferenceFile"});
  });
}

}  // namespace app_code

namespace scheduling {

// True means that the caller must not start the command; the user has then already been told,
// under the caller's report_name.
bool command_is_cut(const std::wstring& path, const std::wstring& section,
                    const std::wstring& report_name, report::Findings& findings) {
  // A command line longer than a value can be is seen cut, and a cut command line is not
  // what the user wrote: it might run the wrong program or lose arguments.
  if (api::API_GetProfileCommand(path, section, globals::kTaskCommand).empty() ||
      !api::ProfileValueIsCut(path, section, globals::kTaskCommand))
    return false;
  // The limit named is one less than the buffer size, since the closing NUL takes one place.
  findings.tell(report::Problem::command_too_long, section, L"",
                {section + L": TaskCommand is longer than " +
                     std::to_wstring(api::kValueBufferSize - 1) +
                     L" characters and would be cut; it has not been started !",
                 globals::kStyleError, report_name});
  return true;
}

}  // namespace scheduling
