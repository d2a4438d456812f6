// What the checks of the settings find, and where they tell it.
//
// The scan and the prerequisite checks decide what is wrong with a task; how the user
// learns of it is not theirs to decide. The run tells each finding in its own box, as it
// comes (boxes()); the view of the tasks collects them and shows them beside the tasks,
// never as boxes. Both go through the same checks, so both see exactly the same problems.
#pragma once

#include <optional>
#include <string>

#include "report/report.h"

namespace report {

// The kinds of problems a settings file can have.
enum class Problem {
  missing_entries,         // a task without DateType
  illegal_date_type,       // a DateType that is none of the legal words
  missing_task_command,    // an antivirus task without TaskCommand
  missing_reference_file,  // an antivirus task without ReferenceFile
  reference_not_found,     // the ReferenceFile is in none of the places searched
  command_too_long,        // a TaskCommand that would be seen cut
  section_list_too_long,   // more or longer section names than the list can hold
  unreadable_date,         // a DateRemind that is no date
  failure,                 // any other failure a procedure reported
};

// A box as the run shows it.
struct Box {
  std::wstring prompt;
  int style = 0;
  std::optional<std::wstring> title;  // absent: the application title
};

// Where findings go. Implementations never throw.
class Findings {
 public:
  virtual ~Findings() = default;
  // section is the task the problem belongs to, "" for the file as a whole; value is the
  // text at fault where there is one (the DateType word, the reference, the date text);
  // box is what the run shows for it.
  virtual void tell(Problem problem, const std::wstring& section, const std::wstring& value,
                    const Box& box) = 0;
};

// The run's way: a beep, then the box, for each finding as it comes.
Findings& boxes();

// The error box of the failure being handled, under report_name (as Show_ErrorMessage
// shows it). Call only inside a catch block.
Box error_box(const std::wstring& report_name);

// Tells the failure being handled as problem of section, with its error box. Never fails.
void tell_failure(Findings& findings, Problem problem, const std::wstring& section,
                  const std::wstring& value, const globals::ReportName& report_name);

// guarded, for a procedure whose failures are findings of its own kind: a failure of body
// is told to findings as problem (with the error box of the failure), and the result holds
// what body had stored in it so far. With boxes() this is exactly globals::guarded.
template <class T, class Body>
T guarded(Findings& findings, Problem problem, const std::wstring& section,
          const globals::ReportName& report_name, T result, Body&& body) {
  try {
    body(result);
  } catch (...) {
    tell_failure(findings, problem, section, std::wstring(), report_name);
  }
  return result;
}

}  // namespace report
