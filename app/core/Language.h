// Which language the interface speaks: the user's choice in the settings, or
// else what the system says about the user.
#pragma once

#include <string_view>

#include "platform/Locale.h"

namespace vistello::app {

enum class Language { Japanese, English };

// The settings' "Language" key: auto, ja or en.
enum class LanguageChoice { Auto, Japanese, English };

// "ja" and "en" name a language; anything else is auto.
LanguageChoice ParseLanguageChoice(std::string_view text);
std::string_view LanguageChoiceName(LanguageChoice choice);

// On Windows the user's UI language: Japanese when it is Japanese. Elsewhere
// the first set of LC_ALL, LC_MESSAGES and LANG: Japanese for ja*, and for C,
// POSIX or nothing at all (the program's own texts are Japanese); English for
// every other language.
Language SystemLanguage(const platform::LocaleEnvironment& locale);

// The choice, with auto meaning the system's language.
Language ChooseLanguage(LanguageChoice choice, const platform::LocaleEnvironment& locale);

}  // namespace vistello::app
