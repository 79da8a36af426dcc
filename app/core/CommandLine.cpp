/*
 * Turns the program's arguments into a CommandLine and writes the answers to help, version and
 * misuse. ParseCommandLine reads the arguments. AnswerFor then returns the version line alone, or
 * else the usage text in the language chosen from the saved setting and the locale, with the
 * misuse line placed before it when parsing refused an argument.
 */
#include "app/core/CommandLine.h"

#include <string_view>

#include "app/Settings.h"
#include "app/core/Texts.h"
#include "app/core/UserSkins.h"
#include "platform/Paths.h"
#include "skin/SkinSession.h"

#ifndef VISTELLO_VERSION
#error "the build names the version"
#endif

namespace vistello::app {

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  constexpr std::string_view kSkins = "--skins";
  // Marks the line as misuse and returns a copy of it, so parsing stops at the first bad argument
  // and later arguments are never read.
  const auto refuse = [&line](MisuseReason reason, const std::string& arg) {
    line.action = StartAction::Misuse;
    line.misuse = reason;
    line.offending = arg;
    return line;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      line.action = StartAction::Help;
    } else if (a == "--version") {
      // Help wins whatever the order: "-h --version" keeps Help here, and "--version -h" has Help
      // overwrite Version.
      if (line.action != StartAction::Help) line.action = StartAction::Version;
    } else if (a == kSkins) {
      // The next argument is taken as the file even when it starts with a dash. Only a missing or
      // empty next argument is refused.
      if (i + 1 >= args.size() || args[i + 1].empty()) return refuse(MisuseReason::SkinsWithoutFile, a);
      line.skinsFile = args[++i];
    } else if (a.compare(0, kSkins.size() + 1, "--skins=") == 0) {
      // A bare "--skins=", with nothing after the sign, is refused like a missing file.
      if (a.size() == kSkins.size() + 1) return refuse(MisuseReason::SkinsWithoutFile, a);
      line.skinsFile = a.substr(kSkins.size() + 1);
    } else {
      return refuse(MisuseReason::UnknownArgument, a);
    }
  }
  return line;
}

std::string UsageText(Language language, const UsageFacts& f) {
  const std::string name = f.programName.empty() ? std::string("vistello") : f.programName;
  std::string t = Fill(Text(language, TextId::Usage),
                       {name, f.userArchive, f.archiveName, f.settingsName, f.userSettingsFolder, f.userStateFolder});
  if (f.x11) t += Text(language, TextId::UsageX11);
  return t;
}

std::string VersionText() { return std::string("Vistello ") + VISTELLO_VERSION + "\n"; }

std::string MisuseText(Language language, const CommandLine& line) {
  const TextId why = line.misuse == MisuseReason::SkinsWithoutFile ? TextId::SkinsWithoutFile : TextId::UnknownArgument;
  return Fill(Text(language, TextId::UsageMisuse), {Fill(Text(language, why), {line.offending})}) + "\n";
}

std::string AnswerFor(const CommandLine& line, const std::string& programName, bool x11) {
  if (line.action == StartAction::Version) return VersionText();
  const SettingsPlaces places = SettingsPlaces::ForThisProgram();
  const Language language =
      ChooseLanguage(ParseLanguageChoice(LoadLanguageSetting(places)), platform::ReadLocaleEnvironment());
  UsageFacts facts;
  facts.programName = programName;
  facts.userArchive = DefaultUserArchive(platform::UserDataFolder());
  // Without a user data folder, the usage text names just the archive file.
  if (facts.userArchive.empty()) facts.userArchive = skin::kArchiveFileName;
  facts.archiveName = skin::kArchiveFileName;
  facts.settingsName = places.fileName;
  facts.userSettingsFolder = places.userDir;
  facts.userStateFolder = platform::UserStateFolder();
  facts.x11 = x11;
  const std::string usage = UsageText(language, facts);
  return line.action == StartAction::Misuse ? MisuseText(language, line) + usage : usage;
}

}  // namespace vistello::app
