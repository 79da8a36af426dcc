/*
 * Copies LC_ALL, LC_MESSAGES and LANG from the environment unchanged, unset ones as empty strings;
 * windowsUiLanguage keeps its default of 0.
 */
#include "platform/Locale.h"

#include <cstdlib>

namespace vistello::platform {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

LocaleEnvironment ReadLocaleEnvironment() {
  LocaleEnvironment e;
  e.lcAll = Variable("LC_ALL");
  e.lcMessages = Variable("LC_MESSAGES");
  e.lang = Variable("LANG");
  return e;
}

}  // namespace vistello::platform
