// Classification of the running Windows version, which decides the window
// mode in the Windows build. Pure logic over the version record, so it is
// built and tested on every system; the Windows front end fills the record.
#pragma once

#include <cstdint>

namespace vistello::platform {

// The fields of the system's version record that count here.
struct OsVersionRecord {
  enum Platform : std::uint32_t { Win32s = 0, Windows9x = 1, WindowsNt = 2 };
  std::uint32_t platformId = Win32s;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};

// 0 Win32s or unknown, 1 95, 2 98, 3 Me, 4 NT 3.x, 5 NT 4, 6 2000, 7 XP,
// other NT versions major * 10000 + minor (limited to the int range).
int OsVersionCode(const OsVersionRecord& version, bool& isNtFamily);

}  // namespace vistello::platform
