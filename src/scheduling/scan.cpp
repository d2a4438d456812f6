#include "scheduling/scan.h"

#include "base/box.h"
#include "base/oledate.h"
#include "platform/clock.h"
#include "report/report.h"
#include "scheduling/dates.h"
#include "scheduling/prerequisites.h"
#include "settings/keys.h"
#include "settings/profile_wrappers.h"

namespace app_code {

using globals::kCrLf;

namespace {

// Whether the legal words, each framed by blanks, hold a blank, dt and a blank: the test
// find(L" " + dt + L" ") makes, without putting that text together for every section.
bool is_legal_date_type(const std::wstring& dt) {
  const std::wstring_view words = globals::kLegalDateTypes;
  for (std::size_t p = words.find(dt); p != words.npos; p = words.find(dt, p + 1)) {
    const std::size_t after = p + dt.size();
    if (p > 0 && words[p - 1] == L' ' && after < words.size() && words[after] == L' ') return true;
  }
  return false;
}

}  // namespace

std::wstring Check_all_Sections(const std::wstring& path, bool& config_error) {
  return Check_all_Sections(path, config_error, report::boxes());
}

std::wstring Check_all_Sections_Duties(const std::wstring& path, const std::wstring& section,
                                       bool& config_error) {
  return Check_all_Sections_Duties(path, section, config_error, report::boxes());
}

std::wstring Check_all_Sections(const std::wstring& path, bool& config_error,
                                report::Findings& findings) {
  // A failure of the walk itself is nearly always a list of sections cut by its buffer.
  return report::guarded(findings, report::Problem::section_list_too_long, L"",
                         L"Check_all_Sections", std::wstring(), [&](std::wstring& result) {
    const std::wstring names = api::API_GetPrivateProfileSectionNames(path);
    if (names.empty()) return;
    std::wstring due;
    std::wstring name;  // one text for every name: its room is reused
    std::size_t start = 0;
    const auto incomplete = [] {
      return globals::Failure(globals::kErrInvalidCall,
                              L"The list of sections is incomplete (too many or too long names).");
    };
    do {
      const std::size_t p = names.find(L'\0', start);
      // A list cut by its buffer ends in a name without its NUL: the walk cannot go on.
      if (p == std::wstring::npos) throw incomplete();
      name.assign(names, start, p - start);
      if (name != globals::kCommonSection) due += Check_all_Sections_Duties(path, name, config_error, findings);
      start = p + 1;
      // Counted from 1 as the list is walked, the next start must lie before the last
      // character: the closing NUL of the last name is no name of its own.
    } while (start + 1 < names.size());
    // A cut that leaves one character of the next name ends the walk above without finding
    // its missing NUL; the tasks that did not fit must not be dropped without a word.
    if (start < names.size()) throw incomplete();
    result = std::move(due);
  });
}

std::wstring Check_all_Sections_Duties(const std::wstring& path, const std::wstring& section,
                                       bool& config_error, report::Findings& findings) {
  return report::guarded(
      findings, report::Problem::failure, section, {L"Check_all_Sections_Duties: ", section},
      std::wstring(), [&](std::wstring& result) {
        const std::wstring dt = api::API_GetProfileString(path, section, globals::kDateType);
        if (dt.empty()) {
          findings.tell(report::Problem::missing_entries, section, dt,
                        {L"Missing entries for section '" + section + L"':" + kCrLf + kCrLf +
                             L"- DateType" + kCrLf,
                         globals::kStyleError, L"Check_all_Sections_Duties"});
          config_error = true;
          return;
        }
        if (!is_legal_date_type(dt)) {
          // Reported, but the task still takes part: it just has no rhythm.
          findings.tell(report::Problem::illegal_date_type, section, dt,
                        {L"Illegal DateType-value '" + dt + L"' in section '" + section + L"' !",
                         globals::kStyleError, L"Check_all_Sections_Duties"});
        }
        if (dt == globals::kDateTypeNone) return;
        // An empty reminder date is always due. It is not compared: it reads as the present
        // moment cut to whole seconds, and a second boundary passing between the two clock
        // readings would put that after "now".
        const std::wstring date_remind =
            api::API_GetProfileString(path, section, globals::kDateRemind);
        if (!date_remind.empty()) {
          const double now = platform::now();
          if (oledate::earlier(now, Get_ReminderDate_Of(section, date_remind, findings))) return;
        }
        // Prerequisites are looked at only for due tasks, so a task that is not due yet
        // never pesters the user about its configuration.
        if (!Check_all_Sections_Duties_Specials(path, section, findings)) return;
        result = section + L'\0';
      });
}

}  // namespace app_code
