/*
 * Builds command lines whose visible effect is a change to a file, and polls that file until the
 * effect shows. The work goes through cmd.exe on Windows and through sh elsewhere. Both waits give
 * up ten seconds after they start and raise no error then, so the caller has to check the outcome.
 */
#include "support/commands.h"

#include <chrono>
#include <fstream>
#include <filesystem>
#include <thread>

#include "platform/file_system.h"

namespace testing_support {

#ifdef _WIN32
std::wstring append_line_command(const std::wstring& file) {
  // No blank stands before the redirection, since cmd's echo would write it to the file too.
  return L"cmd.exe /c echo run>>\"" + file + L"\"";
}
std::wstring quoted_append_line_command(const std::wstring& file) {
  return L"\"cmd.exe\" /c echo run>>\"" + file + L"\"";
}
std::wstring rewrite_command(const std::wstring& file) {
  return L"cmd.exe /c echo new>\"" + file + L"\"";
}
std::wstring missing_program_command() { return L"C:\\no\\such\\program-morvalen.exe /x"; }
#else
std::wstring append_line_command(const std::wstring& file) {
  return L"sh -c 'echo run >> \"" + file + L"\"'";
}
std::wstring quoted_append_line_command(const std::wstring& file) {
  return L"'sh' '-c' 'echo run >> \"" + file + L"\"'";
}
std::wstring rewrite_command(const std::wstring& file) {
  return L"sh -c 'echo new > \"" + file + L"\"'";
}
std::wstring missing_program_command() { return L"/no/such/program-morvalen --x"; }
#endif

namespace {
int count_lines(const std::wstring& file) {
  // A file that does not exist yet counts as 0 lines, so waiting may begin before the command has
  // created it.
  std::ifstream in{std::filesystem::path(file)};
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}
}  // namespace

int wait_for_lines(const std::wstring& file, int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int n = count_lines(file);
  while (n < expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    n = count_lines(file);
  }
  // Give a stray extra run the chance to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Counted afresh, so the result can exceed expected: two runs where one was expected give 2.
  return count_lines(file);
}

void wait_for_change(const std::wstring& file, double before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      // Compared exactly, so before has to come from this same function.
      if (platform::last_write_time(file) != before) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
      }
    } catch (...) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testing_support
