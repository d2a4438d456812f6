#include "scheduling/dates.h"

#include <cstdint>

#include "base/oledate.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "report/report.h"
#include "settings/keys.h"
#include "settings/profile_wrappers.h"
#include "settings/texts.h"

namespace scheduling {

std::wstring interval_code(const std::wstring& date_type) {
  if (date_type == globals::kDateTypeHour) return L"h";
  if (date_type == globals::kDateTypeDay) return L"d";
  if (date_type == globals::kDateTypeWeek) return L"ww";
  if (date_type == globals::kDateTypeMonth) return L"m";
  return L"";
}

double add_interval(double date, const std::wstring& code, long long count) {
  if (code == L"h") return oledate::add_hours(date, count);
  if (code == L"d") return oledate::add_days(date, count);
  if (code == L"ww") {
    // Far beyond the valid years anyway; refused before 7 * count could overflow.
    if (count > (1LL << 40) || count < -(1LL << 40)) return oledate::add_days(date, count);
    return oledate::add_days(date, 7 * count);
  }
  if (code == L"m") return oledate::add_months(date, count);
  throw globals::Failure(globals::kErrInvalidCall,
                         L"Invalid procedure call or argument (interval '" + code + L"')");
}

std::int16_t interval_count(const std::wstring& path, const std::wstring& section) {
  const std::int16_t n = api::API_GetProfileInt(path, section, globals::kDateTypeValue, 1);
  return n < 1 ? std::int16_t{1} : n;
}

}  // namespace scheduling

namespace app_code {

namespace {

// Whether DateRemind holds a date the parser reads (an empty one stands for the present
// moment and counts as read). Nothing is reported here: Get_ReminderDate has done that.
bool reminder_is_readable(const std::wstring& path, const std::wstring& section) {
  const std::wstring text = api::API_GetProfileString(path, section, globals::kDateRemind);
  if (text.empty()) return true;
  try {
    platform::parse_date(text);
    return true;
  } catch (const globals::Failure&) {
    return false;
  }
}

double reminder_of(const std::wstring& text) {
  // Going through the text form cuts the present moment to whole seconds, exactly as a
  // stored reminder date would be read.
  if (text.empty()) return platform::parse_date(platform::format_general_date(platform::now()));
  return platform::parse_date(text);
}

}  // namespace

double Get_ReminderDate(const std::wstring& path, const std::wstring& section) {
  return globals::guarded({L"Get_ReminderDate: ", section}, 0.0, [&](double& result) {
    result = reminder_of(api::API_GetProfileString(path, section, globals::kDateRemind));
  });
}

double Get_ReminderDate_Of(const std::wstring& section, const std::wstring& date_remind) {
  return Get_ReminderDate_Of(section, date_remind, report::boxes());
}

double Get_ReminderDate_Of(const std::wstring& section, const std::wstring& date_remind,
                           report::Findings& findings) {
  try {
    return reminder_of(date_remind);
  } catch (...) {
    report::tell_failure(findings, report::Problem::unreadable_date, section, date_remind,
                         {L"Get_ReminderDate: ", section});
    return 0.0;
  }
}

std::wstring Get_NextDate(double reminder, const std::wstring& path, const std::wstring& section) {
  return Get_NextDate(reminder, path, section, report::boxes());
}

std::wstring Get_SinceDateDiff(double reminder, const std::wstring& path,
                               const std::wstring& section) {
  return Get_SinceDateDiff(reminder, path, section, report::boxes());
}

std::wstring Get_NextDate(double reminder, const std::wstring& path, const std::wstring& section,
                          report::Findings& findings) {
  return report::guarded(findings, report::Problem::failure, section, {L"Get_NextDate: ", section},
                         std::wstring(), [&](std::wstring& result) {
    const std::wstring code =
        scheduling::interval_code(api::API_GetProfileString(path, section, globals::kDateType));
    if (code.empty()) {
      result = globals::kNoNextDate;
      return;
    }
    // A reminder date that could not be read (reported by Get_ReminderDate, which gave the
    // zero date) is no base to count from: the next date would lie a century back and come
    // due at every start. Such a task counts from the present moment, like any other.
    const bool from_reminder =
        api::API_GetProfileString(path, section, globals::kNextFromSince) == globals::kTrue &&
        reminder_is_readable(path, section);
    const double base = from_reminder ? reminder : platform::now();
    const double next =
        scheduling::add_interval(base, code, scheduling::interval_count(path, section));
    std::wstring text = platform::format_short_date(next);
    if (code == L"h") text += L" " + platform::format_short_time(next);
    result = std::move(text);
  });
}

std::wstring Get_SinceDateDiff(double reminder, const std::wstring& path,
                               const std::wstring& section, report::Findings& findings) {
  return report::guarded(
      findings, report::Problem::failure, section, {L"Get_SinceDateDiff: ", section},
      std::wstring(), [&](std::wstring& result) {
        const double now = platform::now();
        // The largest unit with a boundary crossed names the time; each count is 16-bit.
        struct Unit {
          long long (*between)(double, double);
          const wchar_t* suffix;
        };
        static constexpr Unit kUnits[] = {{oledate::months_between, L" m"},
                                          {oledate::days_between, L" d"},
                                          {oledate::hours_between, L" h"},
                                          {oledate::minutes_between, L" min"}};
        for (const Unit& unit : kUnits) {
          const std::int16_t count = globals::ToInt16(unit.between(reminder, now));
          if (count > 0) {
            result = std::to_wstring(count) + unit.suffix;
            return;
          }
        }
        result = settings::common_text(path, globals::kNowText, globals::kNowTextDefault);
      });
}

}  // namespace app_code
