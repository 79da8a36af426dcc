// What the system says about the user's language, as raw as it comes; the
// shell decides from it which language to speak.
#pragma once

#include <string>

namespace vistello::platform {

struct LocaleEnvironment {
  // POSIX: the variables as set, empty when unset.
  std::string lcAll;
  std::string lcMessages;
  std::string lang;
  // Windows: the user's UI language (a LANGID); 0 elsewhere.
  unsigned windowsUiLanguage = 0;
};

LocaleEnvironment ReadLocaleEnvironment();

}  // namespace vistello::platform
