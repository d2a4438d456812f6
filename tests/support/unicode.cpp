/*
 * Splits each UTF-16 unit by arithmetic, so the host's byte order has no influence.
 */
#include "support/unicode.h"

namespace testing_support {

std::string utf16le_file(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  for (const char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

}  // namespace testing_support
