/*
 * Reads the command line and shows the tasks in a window, as a table or as JSON. Each way gets its
 * data from look: the text modes call it once and end with its exit status, while the window loop
 * calls it again after every action. A failed action in the window becomes a notice in the next
 * window; an exception from anywhere else ends in Main with an error text.
 */
#include "tasks/tasks.h"

#include <string>
#include <vector>

#include "base/box.h"
#include "base/failure.h"
#include "helpers/file_tools.h"
#include "platform/dialog.h"
#include "platform/output.h"
#include "platform/program.h"
#include "platform/shell.h"
#include "platform/view_window.h"
#include "run/run.h"
#include "tasks/overview.h"

namespace tasks {
namespace {

// Splits at blanks and tabs; quotes have no special meaning. The blank added at the end flushes
// the last word, and runs of blanks give no empty words.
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

// The status numbers are written out in this text, so they have to be kept in step with the
// kStatus constants.
std::wstring usage_text() {
  return L"Usage: morvalen-tasks [--list | --json | --help | --version]\n\n"
         L"Shows the tasks of the settings file Morvalen reads: the rhythm and reminder date of\n"
         L"each, whether it is due now and since when, its next date if it were done now, and\n"
         L"every problem a run would report, with what to write instead. It never changes\n"
         L"the settings file.\n\n"
         L"  (no option)  a window with the tasks and the actions Ask now, Edit settings, Close;\n"
         L"               without a desktop, the table of --list\n"
         L"  --list       the tasks and problems as a text table\n"
         L"  --json       the same as JSON\n"
         L"  -h, --help   print this text and end\n"
         L"  --version    print the version and end\n\n"
         L"Exit status of --list and --json: 0 nothing due, 1 something due, 2 a problem in\n"
         L"the settings, 3 no settings file; 64 for an unknown option.\n\n"
         L"Settings file: " + app_code::Get_Inifile() + L"\n" +
         L"Sample settings: " + app_code::sample_file() + L"\n";
}

// Text for the user: on standard output, or in a box where there is none (a Windows
// program started from the desktop has no console to print to).
void tell(const std::wstring& text, const wchar_t* title) {
  if (platform::write_output(text)) return;
  platform::show_message_box(text, globals::kStyleInformation, std::wstring(title));
}

// Turns an overview into the labels and cells of the window. Without a settings file ask_label is
// left unset and the edit action is labelled as creating the file. A notice is added as the last
// line of the heading.
platform::ViewContent window_content(const Overview& o, const std::wstring& notice) {
  platform::ViewContent c;
  c.title = L"Morvalen tasks";
  c.task_headers = {L"Task", L"Text", L"Rhythm", L"Reminder date", L"Due now", L"Next date if done now"};
  c.problem_headers = {L"Task", L"Problem", L"What to write instead"};
  c.close_label = L"&Close";
  if (!o.exists) {
    c.heading = L"There is no settings file yet, so Morvalen reminds of nothing.\n";
    c.heading += o.sample.empty()
                     ? L"\"Create settings\" makes an empty " + o.settings +
                           L" and opens it in your editor."
                     : L"\"Create settings\" makes " + o.settings + L" from the sample " +
                           o.sample + L" and opens it in your editor.";
    c.edit_label = L"C&reate settings";
  } else {
    c.heading = L"Settings: " + o.settings + L"\n" + summary_text(o);
    c.ask_label = L"&Ask now";
    c.edit_label = L"&Edit settings";
  }
  if (!notice.empty()) c.heading += L"\n" + notice;
  // The cells follow the order of task_headers. c.due gets one entry per row, so its index matches
  // that of c.tasks.
  for (const Row& r : o.rows) {
    c.tasks.push_back({r.section, r.text, r.rhythm, reminder_words(r), due_words(r), r.next});
    c.due.push_back(r.due);
  }
  for (const Issue& p : o.problems) {
    std::wstring message = p.message;
    for (wchar_t& ch : message)
      if (ch == L'\n') ch = L' ';
    c.problems.push_back({p.section.empty() ? std::wstring(L"-") : p.section, message, p.hint});
  }
  return c;
}

// The window until the user closes it. Each action is followed by a fresh look at the file.
int run_window() {
  std::wstring notice;
  for (;;) {
    // Read anew on every pass, so changes made by a run or in the editor show up in the next
    // window.
    const Overview o = look(app_code::Get_Inifile(), app_code::sample_file());
    const platform::ViewAction action = platform::show_view_window(window_content(o, notice));
    // The notice has just been shown. Clearing it before the action means a failure is reported in
    // one window only, unless the next action fails too.
    notice.clear();
    try {
      if (action == platform::ViewAction::close) break;
      if (action == platform::ViewAction::ask_now) {
        platform::run_and_wait(platform::sibling_program(L"morvalen"));
      } else {
        // Asks the disk again instead of using o.exists, because the file may have appeared while
        // the window was open and is not to be replaced by the sample. If the copy throws, the
        // document is not opened and the notice tells why.
        if (!tools::FileExists(o.settings)) {
          // The one file the view ever writes: the user's first settings, on request.
          platform::create_copy(o.sample, o.settings);
        }
        platform::open_document(o.settings);
      }
    } catch (const globals::Failure& f) {
      notice = L"That did not work: " + f.description();
    } catch (...) {
      notice = L"That did not work.";
    }
  }
  // Reached only through the close action; between passes the window is not closed here.
  platform::close_view_window();
  return 0;
}

}  // namespace

// Words are handled from left to right. Of --list and --json the last one wins, while help,
// version and an unknown word end the program at once: "--list --help" prints the help, but "--bad
// --help" returns 64.
int Main() {
  try {
    enum class Mode { window, list, json } mode = Mode::window;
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
    // Without a desktop the mode stays window and falls through to the table below. The window
    // path returns 0 whatever is due; the other statuses belong to the text modes.
    if (mode == Mode::window && platform::view_window_available()) return run_window();
    const Overview overview = look(app_code::Get_Inifile(), app_code::sample_file());
    if (mode == Mode::json) {
      platform::write_output(json_text(overview));
    } else {
      platform::write_output(table_text(overview));
    }
    return exit_status(overview);
  } catch (...) {
    // Also reached when look throws, so the caller gets the same status as for a problem in the
    // settings, with the reason on the error output.
    platform::write_error(L"morvalen-tasks: the tasks could not be read\n");
    return kStatusProblem;
  }
}

}  // namespace tasks
