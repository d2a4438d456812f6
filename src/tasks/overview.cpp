/*
 * Builds an Overview of the settings file and renders it as an exit status, a table or JSON. look
 * runs the scan first with a Collector, so its findings land in the overview's problems, then
 * walks the sections to make a row for each task. The scan's due list decides which rows are due,
 * and further checks on each row add to the same problems. The rendering functions take a finished
 * Overview or Row and read no settings, so they agree with each other as long as they get the same
 * value.
 */
#include "tasks/overview.h"

#include <algorithm>
#include <cwchar>

#include "helpers/file_tools.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/private_profile.h"
#include "scheduling/dates.h"
#include "scheduling/prerequisites.h"
#include "scheduling/scan.h"
#include "settings/keys.h"
#include "settings/profile_wrappers.h"
#include "settings/texts.h"

namespace tasks {
namespace {

using report::Problem;

// The legal DateType words as a list for a sentence: "hour, day, week, month, once, none".
std::wstring legal_words() {
  // Cuts off the first and the last character of the constant, then widens each space left between
  // the words to a comma and a space. The constant must therefore keep one extra character at both
  // ends and single spaces between words.
  std::wstring words(globals::kLegalDateTypes);
  words = words.substr(1, words.size() - 2);
  std::wstring out;
  for (wchar_t c : words) out += c == L' ' ? std::wstring(L", ") : std::wstring(1, c);
  return out;
}

// The value is quoted back to the user for a wrong DateType, an unfound reference file and an
// unreadable date; the other hints ignore it. The result is empty only for failure, and table_text
// then leaves out its "Fix:" line.
std::wstring hint_for(Problem problem, const std::wstring& section, const std::wstring& value) {
  const std::wstring in = L" to [" + section + L"]";
  switch (problem) {
    case Problem::missing_entries:
      return L"Add a line DateType=<one of " + legal_words() + L">" + in + L".";
    case Problem::illegal_date_type:
      return L"Write DateType as one of " + legal_words() +
             L" (exactly so, in lower case) instead of '" + value + L"'.";
    case Problem::missing_task_command:
      return L"Add a line TaskCommand=<the command that updates the reference file>" + in +
             L", or remove TaskType=antivirus.";
    case Problem::missing_reference_file:
      return L"Add a line ReferenceFile=<the file the command updates>" + in + L".";
    case Problem::reference_not_found:
      return L"Write ReferenceFile as the full path of a file that exists; '" + value +
             L"' is in neither of the places searched.";
    case Problem::command_too_long:
      // One below the buffer size, because a value read into the buffer shares it with the
      // terminating null.
      return L"Shorten TaskCommand to at most " + std::to_wstring(api::kValueBufferSize - 1) +
             L" characters, for example by putting the command into a script and naming the script.";
    case Problem::section_list_too_long:
      return L"Use fewer or shorter section names: all of them together must fit in " +
             std::to_wstring(api::kSectionNamesBufferSize) + L" characters.";
    case Problem::unreadable_date: {
      std::wstring example;
      // The example shows today's date in the form the user's own locale writes. If formatting
      // throws, the neutral words keep the hint, and with it the whole finding, from being lost in
      // the catch of Collector::tell.
      try {
        const double now = platform::now();
        example = platform::format_short_date(now) + L" (hour tasks: " +
                  platform::format_short_date(now) + L" " + platform::format_short_time(now) + L")";
      } catch (...) {
        example = L"a date";
      }
      return L"DateRemind '" + value + L"' is no date. Write it as " + example +
             L", or leave it empty to be asked at the next start.";
    }
    case Problem::failure:
      // There is no default label, so a compiler that checks enum switches can point out a new
      // Problem that has no hint yet.
      break;
  }
  return L"";
}

// The findings of the run's checks, kept instead of shown; each one once.
class Collector final : public report::Findings {
 public:
  explicit Collector(std::vector<Issue>& issues) : issues_(issues) {}
  void tell(Problem problem, const std::wstring& section, const std::wstring& value,
            const report::Box& box) override {
    // An exception while the entry is built drops this one finding and lets the check that
    // reported it carry on.
    try {
      std::wstring message;
      // Both a lone carriage return and a CR LF pair become one "\n", and line breaks at the end
      // are dropped afterwards: "a\r\nb\r" is kept as "a\nb". The index skips the LF of a pair,
      // which would otherwise add a second break.
      for (std::size_t i = 0; i < box.prompt.size(); ++i) {
        if (box.prompt[i] == L'\r') {
          message += L'\n';
          if (i + 1 < box.prompt.size() && box.prompt[i + 1] == L'\n') ++i;
        } else {
          message += box.prompt[i];
        }
      }
      while (!message.empty() && message.back() == L'\n') message.pop_back();
      // look hands one collector to the scan and to several checks per row, so the same finding
      // can arrive more than once. Problem, section and message decide; the hint is not compared.
      for (const Issue& known : issues_)
        if (known.problem == problem && known.section == section && known.message == message) return;
      issues_.push_back({problem, section, message, hint_for(problem, section, value)});
    } catch (...) {
    }
  }

 private:
  // Refers to the caller's vector, in look the problems of the Overview being built, which must
  // outlive the collector.
  std::vector<Issue>& issues_;
};

// Findings that were told already by the scan, or that a run would not report.
class Quiet final : public report::Findings {
 public:
  void tell(Problem, const std::wstring&, const std::wstring&, const report::Box&) override {}
};

// Splits a list in which a null character ends each name; used for the due list and for the
// section names alike. "A\0B\0Cu" gives A and B, because no null follows "Cu".
std::vector<std::wstring> names_of(const std::wstring& list) {
  std::vector<std::wstring> names;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t p = list.find(L'\0', start);
    if (p == std::wstring::npos) break;  // a name cut by the list's buffer is no name
    names.push_back(list.substr(start, p - start));
    start = p + 1;
  }
  return names;
}

}  // namespace

// Without a file the result carries only the two paths, and exists stays false. Callers must test
// exists before they read empty rows as "no tasks", as exit_status and table_text do.
Overview look(const std::wstring& path, const std::wstring& sample) {
  Overview o;
  o.settings = path;
  o.sample = sample;
  o.exists = tools::FileExists(path);
  if (!o.exists) return o;

  // One version of the file for the whole overview, looked at once.
  const platform::ProfileSnapshot snapshot;
  // Appends straight to o.problems, so the scan's findings come first, in the order of the run's
  // boxes, and those of the row checks follow.
  Collector collector(o.problems);
  Quiet quiet;
  bool config_error = false;
  const std::vector<std::wstring> due =
      names_of(app_code::Check_all_Sections(path, config_error, collector));
  // Due tasks alone are not enough: when the scan sets config_error, as for a missing DateType, a
  // run asks about none of them.
  o.asks = !due.empty() && !config_error;

  // Goes through the section list and not the due list, so tasks that are not due get a row too.
  for (const std::wstring& name : names_of(api::API_GetPrivateProfileSectionNames(path))) {
    if (name == globals::kCommonSection) continue;
    Row r;
    r.section = name;
    r.text = settings::value_or(path, name, globals::kTaskText, name);
    r.date_type = api::API_GetProfileString(path, name, globals::kDateType);
    r.every = scheduling::interval_count(path, name);
    r.rhythm = rhythm_words(r.date_type, r.every);
    r.reminder = api::API_GetProfileString(path, name, globals::kDateRemind);
    r.due = std::find(due.begin(), due.end(), name) != due.end();
    // An unreadable date has been told by the scan where the run tells it.
    const double reminder = app_code::Get_ReminderDate_Of(name, r.reminder, quiet);
    // Only due rows get this text; the others keep the empty string, which the JSON passes on as
    // it is.
    if (r.due) r.since = app_code::Get_SinceDateDiff(reminder, path, name, collector);
    r.next = app_code::Get_NextDate(reminder, path, name, collector);
    // Replaces the date code's own marker for "no next date" with the mark the view displays, so
    // the marker reaches neither the table nor the JSON.
    if (r.next == globals::kNoNextDate) r.next = globals::kNoDateMark;
    // An empty DateType or "none" switches the checks below off. A misspelled word such as "Day"
    // still counts as active, so its other entries are checked as well.
    const bool active = !r.date_type.empty() && r.date_type != globals::kDateTypeNone;
    // The run looks at these only once a task is due, and at the command only when it is
    // started; the view tells them before they come up.
    if (active && !r.due) app_code::Check_all_Sections_Duties_Specials(path, name, collector);
    // Called for what it tells the collector; the row itself does not depend on it.
    if (active) scheduling::command_is_cut(path, name, L"Do_the_Duty_Sections_Yes", collector);
    o.rows.push_back(std::move(r));
  }
  return o;
}

// The order of the tests sets the priority: a missing file beats a problem, and a problem beats a
// due task. One due task in a file with one problem gives 2, not 1.
int exit_status(const Overview& overview) {
  if (!overview.exists) return kStatusNoSettings;
  if (!overview.problems.empty()) return kStatusProblem;
  for (const Row& r : overview.rows)
    if (r.due) return kStatusDue;
  return kStatusNothingDue;
}

// These words are the "kind" values in the JSON, so changing one breaks programs that read that
// output. The return after the switch serves failure.
std::wstring problem_name(Problem problem) {
  switch (problem) {
    case Problem::missing_entries: return L"missing_entries";
    case Problem::illegal_date_type: return L"illegal_date_type";
    case Problem::missing_task_command: return L"missing_task_command";
    case Problem::missing_reference_file: return L"missing_reference_file";
    case Problem::reference_not_found: return L"reference_not_found";
    case Problem::command_too_long: return L"command_too_long";
    case Problem::section_list_too_long: return L"section_list_too_long";
    case Problem::unreadable_date: return L"unreadable_date";
    case Problem::failure: break;
  }
  return L"failure";
}

// The empty word, "none" and "once" are settled before the count matters, so "once" with a count
// of 4 is still "once". For the rest the interval code picks the unit: "week" with 2 has the code
// "ww" and gives "every 2 weeks", while a count of 1 drops the number. A word whose code is none
// of the four gives "no rhythm".
std::wstring rhythm_words(const std::wstring& date_type, int every) {
  if (date_type.empty()) return L"-";
  if (date_type == globals::kDateTypeNone) return L"off";
  if (date_type == globals::kDateTypeOnce) return L"once";
  const std::wstring code = scheduling::interval_code(date_type);
  const wchar_t* unit = code == L"h" ? L"hour" : code == L"d" ? L"day" : code == L"ww" ? L"week"
                      : code == L"m" ? L"month" : nullptr;
  if (!unit) return L"no rhythm";
  if (every == 1) return std::wstring(L"every ") + unit;
  return L"every " + std::to_wstring(every) + L" " + unit + L"s";
}

namespace {

// Fills up to the width and adds two blanks between columns: "Scan" at width 6 gets 4 blanks. The
// first branch also keeps the unsigned subtraction from wrapping for a cell longer than the width.
std::wstring padded(const std::wstring& s, std::size_t width) {
  return s.size() >= width ? s + L"  " : s + std::wstring(width - s.size() + 2, L' ');
}

}  // namespace

std::wstring due_words(const Row& r) { return r.due ? L"since " + r.since : L"no"; }

std::wstring reminder_words(const Row& r) { return r.reminder.empty() ? L"-" : r.reminder; }

std::wstring summary_text(const Overview& o) {
  std::size_t due = 0;
  for (const Row& r : o.rows) due += r.due ? 1 : 0;
  std::wstring text = std::to_wstring(o.rows.size()) + (o.rows.size() == 1 ? L" task, " : L" tasks, ") +
                      std::to_wstring(due) + L" due now";
  // In an overview made by look, due rows with asks false mean that the scan set config_error,
  // hence the words about DateType.
  if (due > 0 && !o.asks) text += L"; a run asks nothing until every task has its DateType";
  if (!o.problems.empty())
    text += L"; " + std::to_wstring(o.problems.size()) +
            (o.problems.size() == 1 ? L" problem" : L" problems") + L" in the settings";
  return text + L".";
}

std::wstring table_text(const Overview& o) {
  std::wstring out = L"Settings: " + o.settings + L"\n";
  if (!o.exists) {
    out += L"There is no settings file yet; Morvalen reminds of nothing.\n";
    if (!o.sample.empty()) out += L"Start from the sample: " + o.sample + L"\n";
    return out;
  }
  // Six columns. The row list below, the width vector and the loops all rely on that number and on
  // this order, so a new column has to be added to each of them.
  const std::wstring head[] = {L"TASK", L"RHYTHM", L"REMINDER", L"DUE", L"NEXT IF DONE NOW", L"TEXT"};
  std::vector<std::vector<std::wstring>> lines;
  lines.push_back(std::vector<std::wstring>(std::begin(head), std::end(head)));
  for (const Row& r : o.rows)
    lines.push_back({r.section, r.rhythm, reminder_words(r), due_words(r), r.next, r.text});
  std::vector<std::size_t> width(6, 0);
  for (const auto& l : lines)
    for (std::size_t i = 0; i < 6; ++i) width[i] = std::max(width[i], l[i].size());
  if (o.rows.empty()) {
    out += L"No tasks.\n";
  } else {
    for (const auto& l : lines) {
      std::wstring line;
      // Pads the first five cells only. The text comes last and unpadded, so a long TaskText
      // pushes no other column aside and no line ends in blanks.
      for (std::size_t i = 0; i + 1 < 6; ++i) line += padded(l[i], width[i]);
      out += line + l[5] + L"\n";
    }
  }
  if (!o.problems.empty()) {
    out += L"\nProblems:\n";
    for (const Issue& p : o.problems) {
      // Works on a copy, since the stored message must keep its line breaks for the JSON.
      std::wstring message = p.message;
      std::replace(message.begin(), message.end(), L'\n', L' ');
      out += L"- " + (p.section.empty() ? std::wstring() : L"[" + p.section + L"] ") + message + L"\n";
      if (!p.hint.empty()) out += L"  Fix: " + p.hint + L"\n";
    }
  }
  return out + L"\n" + summary_text(o) + L"\n";
}

namespace {

// Every string value of the JSON goes through here. Quote, backslash and control characters below
// 0x20 are escaped, as JSON demands; all else passes unchanged.
std::wstring json_string(const std::wstring& s) {
  std::wstring out = L"\"";
  for (wchar_t c : s) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (static_cast<unsigned>(c) < 0x20) {
          wchar_t buffer[8];
          std::swprintf(buffer, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out + L"\"";
}

std::wstring json_bool(bool b) { return b ? L"true" : L"false"; }

}  // namespace

// The keys and both arrays are present even when there is no settings file, so a reader needs no
// special case. The status is the same number the program ends with in --json mode.
std::wstring json_text(const Overview& o) {
  std::wstring out = L"{\n  \"settings\": " + json_string(o.settings) +
                     L",\n  \"exists\": " + json_bool(o.exists) +
                     L",\n  \"sample\": " + json_string(o.sample) +
                     L",\n  \"status\": " + std::to_wstring(exit_status(o)) +
                     L",\n  \"asks\": " + json_bool(o.asks) + L",\n  \"tasks\": [";
  for (std::size_t i = 0; i < o.rows.size(); ++i) {
    const Row& r = o.rows[i];
    // The comma goes in front of each element but the first, because JSON allows none after the
    // last.
    out += (i ? L",\n    {" : L"\n    {");
    out += L"\"section\": " + json_string(r.section) + L", \"text\": " + json_string(r.text) +
           L", \"date_type\": " + json_string(r.date_type) + L", \"every\": " +
           std::to_wstring(r.every) + L", \"rhythm\": " + json_string(r.rhythm) +
           L", \"reminder\": " + json_string(r.reminder) + L", \"due\": " + json_bool(r.due) +
           L", \"since\": " + json_string(r.since) + L", \"next\": " + json_string(r.next) + L"}";
  }
  // Closes the tasks and opens the problems. An empty list closes at once as "[]"; otherwise the
  // bracket gets a line of its own.
  out += o.rows.empty() ? L"],\n  \"problems\": [" : L"\n  ],\n  \"problems\": [";
  for (std::size_t i = 0; i < o.problems.size(); ++i) {
    const Issue& p = o.problems[i];
    out += (i ? L",\n    {" : L"\n    {");
    out += L"\"kind\": " + json_string(problem_name(p.problem)) + L", \"section\": " +
           json_string(p.section) + L", \"message\": " + json_string(p.message) +
           L", \"hint\": " + json_string(p.hint) + L"}";
  }
  out += o.problems.empty() ? L"]\n}\n" : L"\n  ]\n}\n";
  return out;
}

}  // namespace tasks
