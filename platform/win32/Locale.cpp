#include "platform/Locale.h"

#include <windows.h>

namespace vistello::platform {

// The variables a POSIX system reads are not consulted: under Wine they are
// the host's, and the user's UI language already follows them.
LocaleEnvironment ReadLocaleEnvironment() {
  LocaleEnvironment e;
  e.windowsUiLanguage = GetUserDefaultUILanguage();
  return e;
}

}  // namespace vistello::platform
