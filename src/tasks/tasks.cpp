#include "tasks/tasks.h"

#include <string>
#include <vector>

#include "base/box.h"
#include "platform/dialog.h"
#include "platform/output.h"
#include "platform/program.h"
#include "run/run.h"
#include "tasks/overview.h"

namespace tasks {
namespace {

std::vector<std::wstring> words_of(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring word;
  for (wchar_t c : text + L" ") {
    if (c == L' ' || c == L'\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

std::wstring usage_text() {
  return L"Usage: morvalen-tasks [--list | --json | --help | --version]\n\n"
         L"Shows the tasks of the settings file Morvalen reads: the rhythm and reminder date of\n"
         L"each, whether it is due now and since when, its next date if it were done now, and\n"
         L"every problem a run would report, with what to write instead. It never changes\n"
         L"the settings file.\n\n"
         L"  --list       the tasks and problems as a text table (also without an option)\n"
         L"  --json       the same as JSON\n"
         L"  -h, --help   print this text and end\n"
         L"  --version    print the version and end\n\n"
         L"Exit status of --list and --json: 0 nothing due, 1 something due, 2 a problem in\n"
         L"the settings, 3 no settings file; 64 for an unknown option.\n\n"
         L"Settings file: " + app_code::Get_Inifile() + L"\n" +
         L"Sample settings: " + app_code::Get_SampleFile() + L"\n";
}

// Text for the user: on standard output, or in a box where there is none (a Windows
// program started from the desktop has no console to print to).
void tell(const std::wstring& text, const wchar_t* title) {
  if (platform::write_output(text)) return;
  platform::show_message_box(text, globals::kStyleInformation, std::wstring(title));
}

}  // namespace

int Main() {
  try {
    enum class Mode { list, json } mode = Mode::list;
    for (const std::wstring& w : words_of(platform::command_line_arguments())) {
      if (w == L"--list") {
        mode = Mode::list;
      } else if (w == L"--json") {
        mode = Mode::json;
      } else if (w == L"--help" || w == L"-h" || w == L"/?" || w == L"-?") {
        tell(usage_text(), L"morvalen-tasks");
        return 0;
      } else if (w == L"--version") {
        const platform::VersionInfo facts = platform::version_info();
        tell(L"morvalen-tasks " + std::to_wstring(facts.major) + L"." +
                 std::to_wstring(facts.minor) + L" (" + facts.product_name + L")\n\u00A9 " +
                 facts.copyright + L"\n",
             L"morvalen-tasks");
        return 0;
      } else {
        platform::write_error(L"morvalen-tasks: unknown option '" + w + L"'\n\n" + usage_text());
        return kStatusUsage;
      }
    }
    const Overview overview = look(app_code::Get_Inifile(), app_code::Get_SampleFile());
    if (mode == Mode::json) {
      platform::write_output(json_text(overview));
    } else {
      platform::write_output(table_text(overview));
    }
    return exit_status(overview);
  } catch (...) {
    platform::write_error(L"morvalen-tasks: the tasks could not be read\n");
    return kStatusProblem;
  }
}

}  // namespace tasks
