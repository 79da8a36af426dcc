/*
 * Turns the settings' language key and the process's locale into the interface language.
 * ParseLanguageChoice and LanguageChoiceName map the key's text to and from LanguageChoice, and
 * ChooseLanguage returns an explicit choice as it is, asking SystemLanguage only for Auto.
 */
#include "app/core/Language.h"

namespace vistello::app {
namespace {

// The low ten bits of a Windows language identifier are its primary language, so every Japanese
// sublanguage matches.
constexpr unsigned kPrimaryLanguageMask = 0x3FF;
constexpr unsigned kWindowsJapanese = 0x11;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "C", "POSIX" and their encodings ("C.UTF-8"): no language at all.
bool IsPortableLocale(std::string_view name) {
  // The codeset and the modifier are dropped first: "C.UTF-8" gives "C", and "ja_JP.UTF-8" gives
  // "ja_JP".
  const std::string_view base = name.substr(0, name.find_first_of(".@"));
  // An empty name counts too, so an environment with no locale variable set gives Japanese.
  return base.empty() || base == "C" || base == "POSIX";
}

}  // namespace

LanguageChoice ParseLanguageChoice(std::string_view text) {
  if (text == "ja") return LanguageChoice::Japanese;
  if (text == "en") return LanguageChoice::English;
  // "auto", an empty value and any unknown text all fall back to Auto.
  return LanguageChoice::Auto;
}

std::string_view LanguageChoiceName(LanguageChoice choice) {
  switch (choice) {
    case LanguageChoice::Japanese: return "ja";
    case LanguageChoice::English: return "en";
    case LanguageChoice::Auto: break;
  }
  return "auto";
}

Language SystemLanguage(const platform::LocaleEnvironment& locale) {
  // A nonzero Windows language decides alone; the POSIX variables are not read.
  if (locale.windowsUiLanguage != 0) {
    return (locale.windowsUiLanguage & kPrimaryLanguageMask) == kWindowsJapanese ? Language::Japanese
                                                                                   : Language::English;
  }
  // The first non-empty variable wins: with LC_ALL empty and LC_MESSAGES "en_US.UTF-8", LANG is
  // never looked at and the answer is English.
  std::string_view name = locale.lcAll;
  if (name.empty()) name = locale.lcMessages;
  if (name.empty()) name = locale.lang;
  if (StartsWith(name, "ja") || IsPortableLocale(name)) return Language::Japanese;
  return Language::English;
}

Language ChooseLanguage(LanguageChoice choice, const platform::LocaleEnvironment& locale) {
  switch (choice) {
    case LanguageChoice::Japanese: return Language::Japanese;
    case LanguageChoice::English: return Language::English;
    case LanguageChoice::Auto: break;
  }
  return SystemLanguage(locale);
}

}  // namespace vistello::app
