// The single-instance guard's lock, as the platform's process-owned lock.
#pragma once

#include "platform/ProcessLock.h"
#include "skin/InstanceGuard.h"

namespace vistello::app {

// Owns its platform lock by value, so the lock lasts exactly as long as this object; Acquire maps
// the platform's three results one to one onto the guard's.
class ProcessNamedLock final : public skin::NamedLock {
 public:
  Result Acquire(const std::string& name) override {
    switch (lock_.Acquire(name)) {
      case platform::ProcessLock::Result::Acquired: return Result::Acquired;
      case platform::ProcessLock::Result::HeldElsewhere: return Result::HeldElsewhere;
      case platform::ProcessLock::Result::Unavailable: return Result::Unavailable;
    }
    return Result::Unavailable;
  }
  // Asks the platform by name through a static call, so it works whether or not this object holds
  // the lock.
  std::int64_t Holder(const std::string& name) const override { return platform::ProcessLock::HolderProcess(name); }
  void Release() { lock_.Release(); }

 private:
  platform::ProcessLock lock_;
};

}  // namespace vistello::app
