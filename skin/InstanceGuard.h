// The single-instance guard: a process-owned named lock whose name is made
// from the initialization data. The lock itself belongs to the platform layer.
#pragma once

#include <cstdint>
#include <functional>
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
  // The process holding `name`, when the lock can tell; 0 otherwise.
  virtual std::int64_t Holder(const std::string& /*name*/) const { return 0; }
};

// The lock's name: `clockName` (or "Vistello.exe" when empty), and with
// `perExe` "_" and the program file's name, the whole kept within 95 bytes.
std::string InstanceLockName(std::string_view clockName, bool perExe, std::string_view exeFileName);

// True when this process may go on; false after showing the message when
// another instance runs (`foundOther` gets the holder's process, 0 when
// unknown, before the message shows). `created` tells whether this process
// took the lock.
bool RunInstanceGuard(const InitData& init, std::string_view exeFileName, NamedLock& lock,
                      MessageSink& messages, bool& created,
                      const std::function<void(std::int64_t holder)>& foundOther = {});

}  // namespace vistello::skin
