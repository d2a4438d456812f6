/*
 * Maps the exception being handled to a number and a text by rethrowing it, and guards the
 * narrowing to 16 bits with an overflow failure.
 */
#include "base/failure.h"

#include <limits>
#include <new>
#include <string>

namespace globals {

Failure CurrentFailure() {
  try {
    throw;
  } catch (const Failure& f) {
    return f;
  } catch (const std::bad_alloc&) {
    return Failure(kErrOutOfMemory, L"Out of memory");
  } catch (const std::exception& e) {
    std::wstring text;
    // Going through unsigned char keeps bytes above 127 from becoming sign-extended wide
    // characters where char is signed.
    for (const char* p = e.what(); *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return Failure(kErrInvalidCall, text);
  } catch (...) {
    return Failure(kErrInvalidCall, L"Invalid procedure call or argument");
  }
}

std::int16_t ToInt16(long long value) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max())
    throw Failure(kErrOverflow, L"Overflow");
  return static_cast<std::int16_t>(value);
}

}  // namespace globals
