// The conversions between the settings file's bytes and the program's wide texts, in
// locales of single-byte and multibyte character sets.
//
// Input: a locale byte, a limit byte, then the bytes. Checked:
//  - bytes read into wide text and written back are the same bytes, whatever they are, and
//    a wide text that came from bytes survives the trip back and forth;
//  - the whole-character prefix stays within its limit, never splits a character and
//    leaves out only the characters that do not fit.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "platform/encoding.h"

namespace {

using fuzz::show;

const fuzz::Locales& locales() {
  static const fuzz::Locales all(
      {"C", "C.UTF-8", "ko_KR.UTF-8", "de_DE.ISO-8859-1", "ja_JP.EUC-JP"});
  return all;
}

void check(const std::string& bytes, std::size_t limit) {
  const std::wstring wide = platform::from_system(bytes);
  const std::string back = platform::to_system(wide);
  FUZZ_CHECK(back == bytes, "%s read as %s is written back as %s", show(bytes).c_str(),
             show(wide).c_str(), show(back).c_str());
  FUZZ_CHECK(platform::from_system(back) == wide, "%s does not read back", show(wide).c_str());

  const std::size_t cut = platform::whole_characters_prefix(bytes, limit);
  FUZZ_CHECK(cut <= limit && cut <= bytes.size(), "prefix of %zu for a limit of %zu in %zu bytes",
             cut, limit, bytes.size());
  const std::wstring head = platform::from_system(bytes.substr(0, cut));
  FUZZ_CHECK(wide.compare(0, head.size(), head) == 0, "cut at %zu splits a character of %s",
             cut, show(bytes).c_str());
  if (cut < bytes.size()) {
    const std::size_t next = platform::to_system(std::wstring(1, wide[head.size()])).size();
    FUZZ_CHECK(cut + next > limit, "cut at %zu of %s for %zu leaves out a character that fits",
               cut, show(bytes).c_str(), limit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const fuzz::Locales::Use in_locale(locales(), data[0]);
  check(std::string(reinterpret_cast<const char*>(data + 2), size - 2), data[1]);
  return 0;
}
