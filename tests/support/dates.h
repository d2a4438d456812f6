// Date texts for settings files in tests, in the forms the running locale writes and reads.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

// A date from its calendar fields.
double D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0);

// Dates across the whole range: every day of whole_years, the first and the last day of
// every month of many years, and a stride through the rest; each with a different time of
// day (hours, minutes, seconds and milliseconds).
std::vector<double> sample_dates(std::initializer_list<int> whole_years);

// A wide text for failure messages: ASCII as is, everything else as \uXXXX.
std::string narrow(const std::wstring& w);

// The short date of the given day, as 8-bit settings text.
std::string date_text(int year, int month, int day);
// The short date, a blank and the short time.
std::string date_time_text(int year, int month, int day, int hour, int minute);
// The same as the program shows them.
std::wstring wdate_text(int year, int month, int day);
std::wstring wdate_time_text(int year, int month, int day, int hour, int minute);

}  // namespace testing_support
