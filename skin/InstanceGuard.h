// The single-instance guard: a process-owned named lock whose name is made
// from the initialization data. The lock itself belongs to the platform layer.
#pragma once

#include <string>
#include <string_view>

#include "skin/InitData.h"
#include "skin/Messages.h"

namespace vistello::skin {

inline constexpr std::string_view kDefaultLockBase = "Vistello.exe";
inline constexpr std::size_t kLockNameBuffer = 96;

class NamedLock {
 public:
  enum class Result {
    Acquired,       // this process now holds the name until it releases it at exit
    HeldElsewhere,  // another process holds it
    Unavailable,    // the lock could not be made; the program runs unguarded
  };
  virtual ~NamedLock() = default;
  virtual Result Acquire(const std::string& name) = 0;
};

// The lock's name: `clockName` (or "Vistello.exe" when empty), and with
// `perExe` "_" and the program file's name, the whole kept within 95 bytes.
std::string InstanceLockName(std::string_view clockName, bool perExe, std::string_view exeFileName);

// True when this process may go on; false after showing the message when
// another instance runs. `created` tells whether this process took the lock.
bool RunInstanceGuard(const InitData& init, std::string_view exeFileName, NamedLock& lock,
                      MessageSink& messages, bool& created);

}  // namespace vistello::skin
