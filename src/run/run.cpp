#include "run/run.h"

#include <cwctype>

#include "base/box.h"
#include "dialogs/prompt_loop.h"
#include "helpers/file_tools.h"
#include "platform/dialog.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/output.h"
#include "platform/private_profile.h"
#include "platform/program.h"
#include "platform/run_lock.h"
#include "report/report.h"
#include "scheduling/scan.h"
#include "settings/keys.h"

namespace app_code {

using globals::kCrLf;

namespace {

// The folder inside the user's settings folder that holds this program's settings.
constexpr globals::FixedText kSettingsFolder = L"morvalen";
constexpr globals::FixedText kSampleFileName = L"morvalen.sample.ini";

// The version line and the copyright, as --version tells them; lines broken with br.
std::wstring version_text(const std::wstring& br) {
  const platform::VersionInfo facts = platform::version_info();
  return Get_VersionsInfo() + br + L"\u00A9 " + facts.copyright;
}

// The help box: a beep, then the facts of the program and where its settings are.
void show_help_box() {
  platform::beep();
  const platform::VersionInfo facts = platform::version_info();
  const std::wstring ini = Get_Inifile();
  const std::wstring sample = sample_file();
  // The instructions are the comments of the sample; only a user's own file, copied from it,
  // holds them too. Where the sample is known, the box names it and where the copy goes.
  const std::wstring instructions =
      sample.empty() ? ini + L"." : sample + L"." + kCrLf + L"Your settings file: " + ini +
                                        (tools::FileExists(ini) ? L"" : L" (start it as a copy of the sample)");
  const std::wstring text =
      Get_VersionsInfo() + kCrLf + kCrLf + facts.description + kCrLf + kCrLf +
      L"The application reads informations from the a file called " + globals::kIniFileName +
      L"." + kCrLf + L"This file is expected in the directory where the exe-file is." + kCrLf +
      L"For more info see instructions in " + instructions + kCrLf + kCrLf + L"\u00A9 " +
      facts.copyright;
  platform::show_message_box(text, globals::kStyleInformation, L"ShowHelp");
}

// The log line of a run that found tasks due but nobody to ask: how many, which, and where.
std::wstring nobody_to_ask_line(const std::wstring& ini, const std::wstring& due) {
  std::wstring names;
  int count = 0;
  for (std::size_t start = 0; start < due.size();) {
    std::size_t end = due.find(L'\0', start);
    if (end == std::wstring::npos) end = due.size();
    names += (count++ ? L", " : L"") + due.substr(start, end - start);
    start = end + 1;
  }
  return std::to_wstring(count) + (count == 1 ? L" task due" : L" tasks due") + L" in " + ini +
         L" (" + names + L"), but no display and no terminal to ask in: left as they are.";
}

}  // namespace

void Main() {
  globals::guarded(L"Main", [&] {
    if (ShowHelp() || answer_option()) return;
    const std::wstring ini = Get_Inifile();
    if (!tools::FileExists(ini)) return;  // no settings, nothing to remind of: stay silent
    // A file that is there but cannot be read would read as empty: every reminder would
    // stop without a word. The user must learn that.
    const std::wstring reason = platform::unreadable_reason(ini);
    if (!reason.empty()) {
      platform::beep();
      platform::show_message_box(L"The settings file cannot be read, so no task is reminded of:" +
                                     kCrLf + kCrLf + ini + kCrLf + kCrLf + reason,
                                 globals::kStyleError, L"Main");
      return;
    }

    // One run of a settings file asks at a time: a sign-in run whose box is still open and
    // an hourly one must not both ask about a task, or Yes in both would start its command
    // twice. The lock is taken once the scan has found something to ask, so that a run with
    // nothing due costs no more than before, and held until the run ends; a run that finds
    // it taken leaves at once. A run that held it may have answered and written the file
    // while this one was scanning: then the scan is done again. Where no lock can be had at
    // all, the run goes on unguarded rather than not remind.
    const std::string ini_bytes = platform::to_system(ini);
    const std::shared_ptr<const void> scanned = platform::profile_text_token(ini_bytes);
    bool config_error = false;
    std::wstring due = Check_all_Sections(ini, config_error);
    if (!due.empty() && !config_error) {
      const platform::RunLock lock = platform::lock_run(ini);
      if (lock.state() == platform::RunLockState::busy) {
        platform::write_log_line(L"another run of " + ini + L" is still asking; this one ends.");
        return;
      }
      if (!platform::profile_text_unchanged(ini_bytes, scanned)) {
        due = Check_all_Sections(ini, config_error);
        if (due.empty() || config_error) return;
      }
      // From a scheduler outside the desktop session every box would be answered unseen:
      // one line in the log says what waits, and the tasks stay for a run that can ask.
      if (!platform::can_ask_user()) {
        platform::write_log_line(nobody_to_ask_line(ini, due));
        return;
      }
      Do_the_Duty_Sections(ini, due);
      return;
    }
    // With a configuration error the user has just seen the report; asking about tasks of
    // a file known to be wrong would only add to the confusion.
    if (due.empty() && api::API_IsHostedRun())
      platform::show_message_box(L"Nothing to do !", globals::kStyleInformation, L"Main");
  });
}

bool ShowHelp() {
  return globals::guarded(L"ShowHelp", false, [&](bool& shown) {
    if (platform::command_line_arguments().find(L'?') == std::wstring::npos) return;
    shown = true;  // from here on the run ends, whatever happens to the box
    show_help_box();
  });
}

bool answer_option() {
  return globals::guarded(L"answer_option", false, [&](bool& answered) {
    const std::wstring args = L" " + platform::command_line_arguments() + L" ";
    auto has = [&](const wchar_t* word) {
      return args.find(std::wstring(L" ") + word + L" ") != std::wstring::npos;
    };
    const bool help = has(L"--help") || has(L"-h");
    const bool version = has(L"--version");
    if (!help && !version) return;
    answered = true;
    if (!platform::prints_answers()) {
      // A desktop program answers in its box.
      if (help) {
        show_help_box();
      } else {
        platform::show_message_box(version_text(kCrLf), globals::kStyleInformation, L"ShowHelp");
      }
      return;
    }
    if (version) {
      platform::write_output(version_text(L"\n") + L"\n");
      return;
    }
    const std::wstring ini = Get_Inifile();
    const std::wstring sample = sample_file();
    std::wstring text =
        L"Usage: " + platform::executable_base_name() + L" [--help | --version | '?']\n\n" +
        L"Asks about every task of the settings file that has fallen due, starts it when you say\n"
        L"so and moves its date on; then it ends. Without options it runs once; '?' shows the\n"
        L"help box. morvalen-tasks shows the tasks and their dates without asking.\n\n"
        L"  -h, --help   print this text and end\n"
        L"  --version    print the version and end\n\n"
        L"Settings file: " + ini + (tools::FileExists(ini) ? L"" : L" (none yet)") + L"\n";
    if (!sample.empty()) text += L"Sample with the instructions: " + sample + L"\n";
    platform::write_output(text);
  });
}std::wstring Get_VersionsInfo() {
  return globals::guarded(L"Get_VersionsInfo", std::wstring(), [&](std::wstring& result) {
    const std::wstring base = platform::executable_base_name();
    const platform::VersionInfo facts = platform::version_info();
    platform::ensure_user_locale();  // the case of letters beyond ASCII is the locale's
    auto lower = [](std::wstring s) {
      for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
      return s;
    };
    if (lower(facts.product_name) != lower(base)) {
      result = base;
      return;
    }
    result = base + L" V " + std::to_wstring(facts.major) + L"." + std::to_wstring(facts.minor);
  });
}

std::wstring Get_Inifile() {
  return globals::guarded(L"Get_Inifile", std::wstring(), [&](std::wstring& result) {
    // A settings file beside the executable always wins: portable copies and every setup
    // made so far keep working. A packaged install puts the executable where the user cannot
    // write, so there the user's own settings folder is the second place to look. With no
    // file in either, the help box names the place where the user can put one: beside the
    // executable when that folder takes new files, else the settings folder.
    result = Add_AppPath(globals::kIniFileName);
    if (tools::FileExists(result)) return;
    const std::wstring config = platform::user_config_directory();
    if (config.empty()) return;
    const wchar_t sep = platform::path_separator();
    const std::wstring personal = config + sep + kSettingsFolder + sep + globals::kIniFileName;
    if (tools::FileExists(personal) || !platform::folder_takes_new_files(platform::program_directory()))
      result = personal;
  });
}

std::wstring sample_file() {
  return globals::guarded(L"sample_file", std::wstring(), [&](std::wstring& result) {
    const std::wstring beside = Add_AppPath(kSampleFileName);
    if (tools::FileExists(beside)) {
      result = beside;
      return;
    }
    const wchar_t sep = platform::path_separator();
    const std::wstring dir = platform::program_directory();
    const std::size_t cut = dir.rfind(sep);
    if (cut == std::wstring::npos) return;
    const std::wstring shared = dir.substr(0, cut) + sep + L"share" + sep + kSettingsFolder +
                                sep + kSampleFileName;
    if (tools::FileExists(shared)) result = shared;
  });
}

}  // namespace app_code

namespace api {

bool API_IsHostedRun() {
  try {
    return platform::is_hosted_run();
  } catch (...) {
    return false;
  }
}

}  // namespace api
