// A named lock owned by the process: taken by one process at a time and
// given up by the system when that process ends, however it ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistello::platform {

class ProcessLock {
 public:
  enum class Result {
    Acquired,       // this object holds the name until Release or destruction
    HeldElsewhere,  // another holder (another process, or another object here) has it
    Unavailable,    // the lock could not be made; nothing is held
  };

  ProcessLock() = default;
  ~ProcessLock() { Release(); }
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;
  ProcessLock(ProcessLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  ProcessLock& operator=(ProcessLock&& other) noexcept;

  // Any bytes make a name; equal names are one lock for the user's session.
  // An object already holding a name gives it up first.
  Result Acquire(std::string_view name);
  void Release();
  bool Held() const { return handle_ != -1; }

  // The system object standing for `name`. POSIX: a lock file in
  // $XDG_RUNTIME_DIR when that is a folder of this user's, else in /tmp with
  // the user id in the file name. Windows: a mutex of the session.
  static std::string LockFilePath(std::string_view name);
  // The process that holds `name` by its own account; 0 when unknown (no
  // holder, or a system that does not tell).
  static std::int64_t HolderProcess(std::string_view name);

 private:
  std::intptr_t handle_ = -1;  // a file descriptor, or a system handle
};

}  // namespace vistello::platform
