/*
 * Makes the single-instance lock name from the initialization data and tries to take it through a
 * NamedLock. Start-up stops only when another process holds the name.
 */
#include "skin/InstanceGuard.h"

#include <algorithm>

namespace vistello::skin {

std::string InstanceLockName(std::string_view clockName, bool perExe, std::string_view exeFileName) {
  constexpr std::size_t kMax = kLockNameBuffer - 1;
  // The name is cut at 95 bytes and at its first zero; an empty result falls back to the default
  // base.
  std::string name(clockName.substr(0, std::min(clockName.size(), kMax)));
  if (const auto zero = name.find('\0'); zero != std::string::npos) name.resize(zero);
  if (name.empty()) name = kDefaultLockBase;
  // The suffix needs room: the program file's name loses its directory and is cut to fit, so a
  // 90-byte name keeps 4 bytes of file name after "_".
  if (perExe && name.size() < kMax) {
    name += '_';
    const auto slash = exeFileName.find_last_of("/\\");
    if (slash != std::string_view::npos) exeFileName.remove_prefix(slash + 1);
    name.append(exeFileName.substr(0, std::min(exeFileName.size(), kMax - name.size())));
  }
  return name;
}

bool RunInstanceGuard(const InitData& init, std::string_view exeFileName, NamedLock& lock,
                      MessageSink& messages, bool& created, const std::function<void(std::int64_t holder)>& foundOther) {
  created = false;
  if (!init.SingleInstance()) return true;
  const std::string name = InstanceLockName(init.about.clockName, init.PerExeMutex(), exeFileName);
  switch (lock.Acquire(name)) {
    case NamedLock::Result::Acquired:
      created = true;
      return true;
    case NamedLock::Result::HeldElsewhere:
      if (foundOther) foundOther(lock.Holder(name));
      messages.ShowMessage(MessageKind::Error, MessageId::AlreadyRunning);
      return false;
    // Unavailable lets the program run with `created` left false.
    case NamedLock::Result::Unavailable:
      return true;
  }
  return true;
}

}  // namespace vistello::skin
