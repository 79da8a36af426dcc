// A named lock owned by the process: taken by one process at a time and
// given up by the system when that process ends, however it ends.
#pragma once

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
  ProcessLock(ProcessLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ProcessLock& operator=(ProcessLock&& other) noexcept;

  // Any bytes make a name; equal names are one lock for the user's session.
  // An object already holding a name gives it up first.
  Result Acquire(std::string_view name);
  void Release();
  bool Held() const { return fd_ >= 0; }

  // The lock file standing for `name`: in $XDG_RUNTIME_DIR when that is a
  // folder of this user's, else in /tmp with the user id in the file name.
  static std::string LockFilePath(std::string_view name);

 private:
  int fd_ = -1;
};

}  // namespace vistello::platform
