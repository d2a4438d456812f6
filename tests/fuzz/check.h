// What the fuzz targets share: a check that stops the run with a readable report, and the
// locales the targets switch between.
#pragma once

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Prints what does not hold and aborts, which libFuzzer reports as a finding.
#define FUZZ_CHECK(condition, ...)                                              \
  do {                                                                          \
    if (!(condition)) {                                                         \
      std::fprintf(stderr, "property failed at %s:%d: %s\n", __FILE__, __LINE__, \
                   #condition);                                                 \
      std::fprintf(stderr, __VA_ARGS__);                                        \
      std::fprintf(stderr, "\n");                                               \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

// The bytes of a text as C escapes, for the reports.
inline std::string show(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

inline std::string show(const std::wstring& text) {
  std::string out = "L\"";
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7f && c != L'"' && c != L'\\') {
      out += static_cast<char>(c);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out + "\"";
}

// Opens each named locale once; a locale that is missing stops the target at once, since
// a run without it would check less than it claims (scripts/install-deps.sh makes them).
// They are given back when the target ends.
class Locales {
 public:
  explicit Locales(const std::vector<const char*>& names) {
    for (const char* name : names) {
      locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
      if (!loc) {
        std::fprintf(stderr, "locale %s is missing (run scripts/install-deps.sh)\n", name);
        std::exit(2);
      }
      locales_.push_back(loc);
    }
  }
  Locales(const Locales&) = delete;
  Locales& operator=(const Locales&) = delete;
  ~Locales() {
    for (locale_t loc : locales_) freelocale(loc);
  }
  // The locale chosen by a byte of the input.
  locale_t pick(unsigned char choice) const { return locales_[choice % locales_.size()]; }

  // Makes the chosen locale the calling thread's while it lives.
  class Use {
   public:
    Use(const Locales& all, unsigned char choice) { uselocale(all.pick(choice)); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() { uselocale(LC_GLOBAL_LOCALE); }
  };

 private:
  std::vector<locale_t> locales_;
};

}  // namespace fuzz
