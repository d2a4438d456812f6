// The date forms of the locale: reading arbitrary text, and writing then reading any moment
// of the years 100 to 9999, in several locales.
//
// Input: a locale byte, a mode byte, then either the text to read (in the locale's
// character set) or the fields of a moment. Checked:
//  - the reader gives a date of the valid years or fails with a type mismatch (13), nothing
//    else; a date it gave reads back the same from its own general form;
//  - the short date, the short date with the short time (the form of "hour" tasks), and the
//    general form read back as the same day, minute and second respectively.
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/oledate.h"
#include "check.h"
#include "platform/encoding.h"
#include "platform/locale.h"

namespace {

using fuzz::show;

const fuzz::Locales& locales() {
  static const fuzz::Locales all(
      {"C", "C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8",
       "hu_HU.UTF-8", "th_TH.UTF-8", "fa_IR.UTF-8", "ja_JP.EUC-JP"});
  return all;
}

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

double read(const std::wstring& text) { return platform::parse_date(text); }

void check_reads_back(double date, const std::wstring& text, double expected, const char* form) {
  double got = 0;
  try {
    got = read(text);
  } catch (const globals::Failure& f) {
    FUZZ_CHECK(false, "%s %s of %.9f does not read back (failure %d)", form, show(text).c_str(),
               date, static_cast<int>(f.number()));
  }
  FUZZ_CHECK(got == expected, "%s %s of %.9f reads back as %.9f, not %.9f", form,
             show(text).c_str(), date, got, expected);
}

void round_trip(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return;
  oledate::CivilTime t;
  t.year = oledate::kMinYear + ((data[0] << 8) | data[1]) % (oledate::kMaxYear - oledate::kMinYear + 1);
  t.month = 1 + data[2] % 12;
  t.day = 1 + data[3] % days_in_month(t.year, t.month);
  t.hour = data[4] % 24;
  t.minute = data[5] % 60;
  t.second = data[6] % 60;
  const double moment = oledate::from_civil(t);
  oledate::CivilTime day = t, minute = t;
  day.hour = day.minute = day.second = 0;
  minute.second = 0;

  check_reads_back(moment, platform::format_short_date(moment), oledate::from_civil(day),
                   "short date");
  check_reads_back(moment,
                   platform::format_short_date(moment) + L" " + platform::format_short_time(moment),
                   oledate::from_civil(minute), "short date and time");
  check_reads_back(moment, platform::format_general_date(moment), moment, "general form");
}

void read_any(const std::uint8_t* data, std::size_t size) {
  const std::wstring text =
      platform::from_system(std::string(reinterpret_cast<const char*>(data), size));
  double date = 0;
  try {
    date = read(text);
  } catch (const globals::Failure& f) {
    FUZZ_CHECK(f.number() == globals::kErrTypeMismatch, "%s failed with %d, not type mismatch",
               show(text).c_str(), static_cast<int>(f.number()));
    return;
  }
  oledate::CivilTime t;
  try {
    t = oledate::to_civil(date);
  } catch (const globals::Failure&) {
    FUZZ_CHECK(false, "%s read as %.9f, outside the valid years", show(text).c_str(), date);
  }
  FUZZ_CHECK(t.year >= oledate::kMinYear && t.year <= oledate::kMaxYear && t.millisecond == 0,
             "%s read as %.9f (year %d, %d ms)", show(text).c_str(), date, t.year, t.millisecond);
  check_reads_back(date, platform::format_general_date(date), date, "general form of a read date");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const fuzz::Locales::Use in_locale(locales(), data[0]);
  (data[1] & 1 ? round_trip : read_any)(data + 2, size - 2);
  return 0;
}
