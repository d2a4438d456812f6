// Settings files saved as "Unicode", for tests.
#pragma once

#include <string>

namespace testing_support {

// The bytes of a UTF-16 LE file holding text, its byte-order mark first.
std::string utf16le_file(const std::u16string& text);

}  // namespace testing_support
