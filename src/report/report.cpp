#include "report/report.h"

#include <string>

#include "base/box.h"
#include "platform/dialog.h"

namespace globals {

void Show_ErrorMessage(const std::wstring& report_name) {
  // Reporting must never fail in turn: whatever goes wrong here is swallowed.
  try {
    const Failure f = CurrentFailure();
    platform::beep();
    platform::show_message_box(L"Fehler: " + std::to_wstring(f.number()) + kCrLf + kCrLf +
                                   f.description(),
                               kStyleError, L"Fehler in " + report_name);
  } catch (...) {
  }
}

}  // namespace globals
