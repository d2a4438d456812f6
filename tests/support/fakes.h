// Test doubles for the platform services a test must control: the user's answers, the
// clock and the facts about the running executable. They are linked into the test binary in
// place of the real implementations; everything else (files, profile functions, processes,
// locale) stays real.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fake {

struct Box {
  std::wstring prompt;
  int style = 0;
  std::optional<std::wstring> title;  // as passed; absent means the application title
  bool beeped = false;                // a beep came right before this box
  int answer = 0;
};

// Back to a clean state: no boxes, no queued answers, the clock at 2026-05-13 14:20:45,
// program directory = the test's temporary folder set by set_program_directory (or the
// system temp folder), base name "morvalen", no arguments, not hosted.
void reset();

// The clock.
void set_now(double ole_date);
void set_now(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// From now on every reading of the clock moves it on by this many milliseconds afterwards,
// as a real clock moves between two readings (0, the default after reset, stops it).
void set_clock_step(double milliseconds);

// Answers for the next boxes, in order. Once they are used up, OK boxes answer OK and
// question boxes Cancel. Answering OK to a question box, or Yes to an OK box, is a test
// error and fails the test.
void answer(std::vector<int> answers);

// Called with each box before it is answered (e.g. to wait for a started command).
void on_box(std::function<void(const Box&)> hook);

// Every box shown since reset, in order, and the number of beeps.
const std::vector<Box>& boxes();
int beeps();
// Beeps not followed by any box yet.
int trailing_beeps();

// The running executable.
void set_program_directory(const std::wstring& dir);
void set_executable_base_name(const std::wstring& name);
void set_arguments(const std::wstring& args);
void set_hosted(bool hosted);
// The lines written to the program's log since reset.
const std::vector<std::wstring>& log_lines();
// The user's settings folder (empty after reset: no such place, as on Windows).
void set_user_config_directory(const std::wstring& dir);

}  // namespace fake
