/*
 * Runs cmd.exe through platform::start_process and reads the line it leaves in a file, then checks
 * that programs which do not exist fail with the file-not-found number. Nothing waits for the
 * started process, so wait_for_file polls until a whole line is there or 20 seconds have passed.
 */
#ifdef _WIN32

#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/failure.h"
#include "support/fixture.h"

namespace {

using testing_support::TempDirTest;

std::string wait_for_file(const std::filesystem::path& p) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) {
      std::ifstream in(p, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      // cmd.exe may still be writing: only a whole line is its trace.
      if (!s.str().empty() && s.str().back() == '\n') return s.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "the started command did not write " << p;
  return {};
}

class StartProcessWin32 : public TempDirTest {};

TEST_F(StartProcessWin32, RunsTheCommandLineAsWritten) {
  // A directory with a blank proves that the quoting reaches cmd.exe unchanged.
  std::filesystem::create_directory(dir() / "with blank");
  const std::wstring trace = path(L"with blank\\trace.txt");
  for (int mode : {0, 1}) {
    // A trace left by the round before would be taken for this round's, as wait_for_file returns
    // as soon as it finds a whole line.
    std::filesystem::remove(trace);
    // No blank stands before the > because echo would write it into the trace and the exact
    // comparison would fail.
    const std::uint32_t pid =
        platform::start_process(L"cmd.exe /c echo started-" + std::to_wstring(mode) + L">\"" + trace + L"\"", mode);
    EXPECT_GT(pid, 0u);
    EXPECT_EQ(wait_for_file(trace), "started-" + std::to_string(mode) + "\r\n");
  }
}

TEST_F(StartProcessWin32, ProgramThatDoesNotExistIsFileNotFound) {
  // The last name has no directory, so the system has to search for the program before it can
  // fail.
  for (const std::wstring& command :
       {std::wstring(L"C:\\no\\such\\dir\\program.exe"), path(L"missing.exe") + L" arg",
        std::wstring(L"morvalen-no-such-program.exe")}) {
    try {
      platform::start_process(command, 1);
      ADD_FAILURE() << "started " << std::filesystem::path(command).string();
    } catch (const globals::Failure& f) {
      EXPECT_EQ(f.number(), globals::kErrFileNotFound) << std::filesystem::path(command).string();
      EXPECT_FALSE(f.description().empty());
    }
  }
}

}  // namespace

#endif  // _WIN32
