// The lock that lets one run of a settings file at a time talk to the user.
//
// The lock is an exclusive lock on a small file in a folder only this user can write (on
// Linux $XDG_RUNTIME_DIR/morvalen, else /tmp/morvalen-<uid>; on Windows the user's %TEMP%),
// named after the settings file's full path. The system drops it when its holder ends in any
// way, killed or crashed included, and commands the run starts never inherit it; the lock
// file itself may stay behind and blocks nothing. Another user, even one who may read the
// same settings file, takes locks in a folder of their own and so can never hold this
// user's. Nothing here fails: any doubt gives `unavailable`.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class RunLockState {
  held,         // this run holds the lock until the RunLock is destroyed
  busy,         // another run of the same settings file holds it
  unavailable,  // no private folder or lock file could be had; nothing is held
};

class RunLock {
 public:
  RunLock() = default;
  RunLock(RunLockState state, std::intptr_t handle) : state_(state), handle_(handle) {}
  RunLock(RunLock&& other) noexcept : state_(other.state_), handle_(other.handle_) {
    other.handle_ = -1;
  }
  RunLock& operator=(RunLock&&) = delete;
  RunLock(const RunLock&) = delete;
  ~RunLock();

  RunLockState state() const { return state_; }

 private:
  RunLockState state_ = RunLockState::unavailable;
  std::intptr_t handle_ = -1;  // the open lock file while held
};

// Tries, without waiting, to take the lock of the settings file at settings_path. Two paths
// that lead to the same file (symbolic links, "..", on Windows another case) share a lock.
RunLock lock_run(const std::wstring& settings_path);

// The lock file's name for a settings file's full path (already made unique by the
// caller: links resolved, case folded where the file system ignores it): "run-" and 16 hex
// digits of a hash of the path's characters, ".lock".
std::wstring run_lock_file_name(const std::wstring& full_path);

}  // namespace platform
