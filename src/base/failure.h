// Ground floor: the one failure type of the program, its run-time error numbers and the
// 16-bit narrowing. Knows no operating system and shows nothing.
//
// Failures travel as one exception type carrying a run-time error number (5, 6, 13, 53, ...)
// and a description. Who catches them and how they reach the user is report/report.h.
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

// Narrows to a 16-bit signed integer, failing with overflow (6) when the value does not fit.
std::int16_t ToInt16(long long value);

}  // namespace globals
