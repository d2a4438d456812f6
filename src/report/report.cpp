#include "report/report.h"

#include <string>

#include "base/box.h"
#include "platform/dialog.h"
#include "report/findings.h"

namespace report {

namespace {

class BoxFindings final : public Findings {
 public:
  void tell(Problem, const std::wstring&, const std::wstring&, const Box& box) override {
    // Telling must never fail in turn: whatever goes wrong here is swallowed.
    try {
      platform::beep();
      platform::show_message_box(box.prompt, box.style, box.title);
    } catch (...) {
    }
  }
};

}  // namespace

Findings& boxes() {
  static BoxFindings findings;
  return findings;
}

Box error_box(const std::wstring& report_name) {
  const globals::Failure f = globals::CurrentFailure();
  return {L"Fehler: " + std::to_wstring(f.number()) + globals::kCrLf + globals::kCrLf +
              f.description(),
          globals::kStyleError, L"Fehler in " + report_name};
}

void tell_failure(Findings& findings, Problem problem, const std::wstring& section,
                  const std::wstring& value, const globals::ReportName& report_name) {
  try {
    findings.tell(problem, section, value, error_box(report_name.text()));
  } catch (...) {
  }
}

}  // namespace report

namespace globals {

void Show_ErrorMessage(const std::wstring& report_name) {
  // Reporting must never fail in turn: whatever goes wrong here is swallowed.
  try {
    report::boxes().tell(report::Problem::failure, L"", L"", report::error_box(report_name));
  } catch (...) {
  }
}

}  // namespace globals
