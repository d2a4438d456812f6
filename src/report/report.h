// The failure report: the way every procedure of the program deals with its failures. It
// stands on the platform's message box, above the ground floor's failure type.
//
// A procedure never lets a failure reach its caller: its whole body runs under `guarded`,
// which reports the failure with Show_ErrorMessage under the procedure's report name and
// then returns whatever the procedure's result held at that moment.
#pragma once

#include <string>
#include <string_view>

#include "base/failure.h"

namespace globals {

// Beeps, then shows the error box for the failure being handled:
// title "Fehler in <report name>", prompt "Fehler: <number>\r\n\r\n<description>".
void Show_ErrorMessage(const std::wstring& report_name);

// The name a failure is reported under: a fixed part and, for procedures that work on one
// section, the section's name after it. It is only put together when there is a failure to
// report, so a call that goes well costs no text for it.
struct ReportName {
  template <std::size_t N>
  ReportName(const wchar_t (&head)[N]) : head(head, N - 1) {}  // NOLINT: names are written as literals
  ReportName(std::wstring_view head, std::wstring_view tail = {}) : head(head), tail(tail) {}
  std::wstring text() const { return std::wstring(head) += tail; }
  std::wstring_view head, tail;
};

// Runs body(result). If body fails, the failure is reported under report_name and the
// result holds whatever body had stored in it so far.
template <class T, class Body>
T guarded(const ReportName& report_name, T result, Body&& body) {
  try {
    body(result);
  } catch (...) {
    Show_ErrorMessage(report_name.text());
  }
  return result;
}

// The same for procedures without a result.
template <class Body>
void guarded(const ReportName& report_name, Body&& body) {
  try {
    body();
  } catch (...) {
    Show_ErrorMessage(report_name.text());
  }
}

}  // namespace globals
