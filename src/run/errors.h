// Failures and the way every procedure of the program deals with them.
//
// A procedure never lets a failure reach its caller: its whole body runs under `guarded`,
// which reports the failure with Show_ErrorMessage under the procedure's report name and
// then returns whatever the procedure's result held at that moment. Failures travel as one
// exception type carrying a run-time error number (5, 6, 13, 53, ...) and a description.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace globals {

// The run-time error numbers the program raises.
inline constexpr std::int32_t kErrInvalidCall = 5;    // invalid procedure call or argument
inline constexpr std::int32_t kErrOverflow = 6;       // a number does not fit its type
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrTypeMismatch = 13;  // e.g. a text that is no date
inline constexpr std::int32_t kErrFileNotFound = 53;

class Failure : public std::exception {
 public:
  Failure(std::int32_t number, std::wstring description)
      : number_(number), description_(std::move(description)) {}
  std::int32_t number() const noexcept { return number_; }
  const std::wstring& description() const noexcept { return description_; }
  const char* what() const noexcept override { return "morvalen failure"; }

 private:
  std::int32_t number_;
  std::wstring description_;
};

// The failure currently being handled, as number and description. Call only inside a catch
// handler; any exception type is mapped to a number and a text.
Failure CurrentFailure();

// Beeps, then shows the error box for the failure being handled:
// title "Fehler in <report name>", prompt "Fehler: <number>\r\n\r\n<description>".
void Show_ErrorMessage(const std::wstring& report_name);

// Runs body(result). If body fails, the failure is reported under report_name and the
// result holds whatever body had stored in it so far.
template <class T, class Body>
T guarded(const std::wstring& report_name, T result, Body&& body) {
  try {
    body(result);
  } catch (...) {
    Show_ErrorMessage(report_name);
  }
  return result;
}

// The same for procedures without a result.
template <class Body>
void guarded(const std::wstring& report_name, Body&& body) {
  try {
    body();
  } catch (...) {
    Show_ErrorMessage(report_name);
  }
}

// Narrows to a 16-bit signed integer, failing with overflow (6) when the value does not fit.
std::int16_t ToInt16(long long value);

}  // namespace globals
