/*
 * Turns a version record into a small code and reports the NT family: the 9x minors 0, 10 and 90
 * and NT 3, 4, 5.0 and 5.1 get fixed codes, and other NT versions get major * 10000 + minor.
 */
#include "platform/win32/OsVersion.h"

#include <limits>

namespace vistello::platform {

int OsVersionCode(const OsVersionRecord& v, bool& isNtFamily) {
  isNtFamily = false;
  switch (v.platformId) {
    case OsVersionRecord::Windows9x:
      switch (v.minor) {
        case 0: return 1;
        case 10: return 2;
        case 90: return 3;
        default: return 0;
      }
    case OsVersionRecord::WindowsNt: {
      isNtFamily = true;
      if (v.major == 3) return 4;
      if (v.major == 4) return 5;
      if (v.major == 5 && v.minor == 0) return 6;
      if (v.major == 5 && v.minor == 1) return 7;
      // Computed in 64 bits so a huge major cannot overflow: 6.1 gives 60001, and anything above
      // INT_MAX is capped.
      const std::uint64_t code = std::uint64_t{v.major} * 10000 + v.minor;
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
      return static_cast<int>(code > kMax ? kMax : code);
    }
    default:
      return 0;
  }
}

}  // namespace vistello::platform
