/*
 * Replaces the platform functions for message boxes, beeps, the clock, the log and the program's
 * own facts. All of them share one State object: the fake functions prepare and inspect it, while
 * the platform functions read it and record calls in it. Call reset() before each test, since the
 * state outlives a test and its clock stands at 0 until then.
 */
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/oledate.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/program.h"
#include "base/box.h"

namespace fake {
namespace {

// A box clears pending_beep and trailing, while beeps runs on until reset: two beeps, a box and
// one more beep leave beeps at 3 and trailing at 1.
struct State {
  std::vector<Box> boxes;
  std::vector<int> answers;
  std::size_t next_answer = 0;
  int beeps = 0;
  bool pending_beep = false;
  int trailing = 0;
  double now = 0;
  double step = 0;  // days added after each reading
  std::wstring program_dir;
  std::wstring base_name = L"morvalen";
  std::wstring args;
  bool hosted = false;
  std::vector<std::wstring> log;
  std::wstring config_dir;
  std::function<void(const Box&)> hook;
};

// Created at first use. boxes() and log_lines() return references into it, so a reference kept by
// a test sees later entries and is emptied by reset().
State& state() {
  static State s;
  return s;
}

// The mask is needed because style carries other flags besides the button set; 3 is Yes/No/Cancel
// and 4 is Yes/No.
bool is_question(int style) { return (style & globals::kButtonSetMask) == 3 || (style & globals::kButtonSetMask) == 4; }

}  // namespace

void reset() {
  State& s = state();
  // This also drops the hook, the clock step and unused answers, so nothing carries over from the
  // test before.
  s = State{};
  s.now = oledate::from_civil({2026, 5, 13, 14, 20, 45, 0});
  s.program_dir = std::filesystem::temp_directory_path().wstring();
  // Paths are built by adding a separator, so trailing ones go; the size check keeps a lone "/"
  // whole.
  while (s.program_dir.size() > 1 &&
         (s.program_dir.back() == L'/' || s.program_dir.back() == L'\\'))
    s.program_dir.pop_back();
}

void on_box(std::function<void(const Box&)> hook) { state().hook = std::move(hook); }
void set_now(double ole_date) { state().now = ole_date; }
void set_now(int year, int month, int day, int hour, int minute, int second) {
  state().now = oledate::from_civil({year, month, day, hour, minute, second, 0});
}
// The clock counts in days, and a day has 86400000 milliseconds.
void set_clock_step(double milliseconds) { state().step = milliseconds / 86400000.0; }
// Replaces the queue instead of adding to it; answers not yet used are lost.
void answer(std::vector<int> answers) {
  state().answers = std::move(answers);
  state().next_answer = 0;
}
const std::vector<Box>& boxes() { return state().boxes; }
int beeps() { return state().beeps; }
int trailing_beeps() { return state().trailing; }
void set_program_directory(const std::wstring& dir) { state().program_dir = dir; }
void set_executable_base_name(const std::wstring& name) { state().base_name = name; }
void set_arguments(const std::wstring& args) { state().args = args; }
void set_hosted(bool hosted) { state().hosted = hosted; }
const std::vector<std::wstring>& log_lines() { return state().log; }
void set_user_config_directory(const std::wstring& dir) { state().config_dir = dir; }

}  // namespace fake

namespace platform {

int show_message_box(const std::wstring& prompt, int style,
                     const std::optional<std::wstring>& title) {
  fake::State& s = fake::state();
  // The hook runs before the answer is chosen, so it can still queue one for this very box. The
  // box is not yet in boxes(), and its answer field is 0.
  if (s.hook) s.hook(fake::Box{prompt, style, title, s.pending_beep, 0});
  const bool question = fake::is_question(style);
  int answer = question ? globals::kIdCancel : globals::kIdOk;
  if (s.next_answer < s.answers.size()) {
    answer = s.answers[s.next_answer++];
    if (question) {
      // These checks fail the test but do not stop it: the box is still recorded and the answer
      // returned.
      EXPECT_NE(answer, globals::kIdOk) << "OK given to a question box";
      if ((style & globals::kButtonSetMask) == 4) {
        EXPECT_NE(answer, globals::kIdCancel) << "no Cancel on Yes/No";
      }
    } else {
      EXPECT_EQ(answer, globals::kIdOk) << "an OK box answered with " << answer;
    }
  }
  s.boxes.push_back({prompt, style, title, s.pending_beep, answer});
  s.pending_beep = false;
  s.trailing = 0;
  return answer;
}

void write_log_line(const std::wstring& line) { fake::state().log.push_back(line); }

void beep() {
  fake::State& s = fake::state();
  ++s.beeps;
  ++s.trailing;
  s.pending_beep = true;
}

double now() {
  fake::State& s = fake::state();
  // The reading is taken before the step: with a step of 1000, the first call after reset gives
  // 14:20:45 and the second 14:20:46.
  const double reading = s.now;
  s.now += s.step;
  return reading;
}

std::wstring program_directory() { return fake::state().program_dir; }
std::wstring executable_base_name() { return fake::state().base_name; }
VersionInfo version_info() {
  return {L"Morvalen", 1, 0, L"Utility for handling regularly tasks with given ini-settings.",
          L"2026 The Morvalen developers"};
}
std::wstring command_line_arguments() { return fake::state().args; }
bool is_hosted_run() { return fake::state().hosted; }
std::wstring user_config_directory() { return fake::state().config_dir; }
wchar_t path_separator() {
#ifdef _WIN32
  return L'\\';
#else
  return L'/';
#endif
}

}  // namespace platform
