// Starting a command line as an independent process.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Starts command_line without waiting for it, its window shown as window_mode
// (0 hidden, 1 normal, 2 minimized, 3 maximized). Returns the new process's identifier.
// Throws globals::Failure when the program cannot be started (53 when it does not exist).
std::uint32_t start_process(const std::wstring& command_line, int window_mode);

}  // namespace platform
