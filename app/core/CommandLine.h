// The program's command line, read the same way by every front end: what it
// asks for (the calculator, its usage or its version), the options, or why
// the line is refused. Front ends turn a run's line into ShellOptions
// (UserArchiveFor, UserSkins.h) and answer the others without a window.
//
//   const app::CommandLine line = app::ParseCommandLine({argv + 1, argv + argc});
//   if (line.action == app::StartAction::Misuse) { MisuseText + UsageText on stderr; exit kExitMisuse }
#pragma once

#include <span>
#include <string>

#include "app/core/Language.h"

namespace vistello::app {

enum class StartAction {
  Run,      // the calculator
  Help,     // the usage, on standard output; status 0
  Version,  // name and version, on standard output; status 0
  Misuse,   // a line the program does not understand: the usage on standard error; status 2
};

enum class MisuseReason { None, UnknownArgument, SkinsWithoutFile };

struct CommandLine {
  StartAction action = StartAction::Run;
  std::string skinsFile;  // --skins FILE: a skin archive to use instead of the user's default one
  MisuseReason misuse = MisuseReason::None;
  std::string offending;  // the argument refused
};

inline constexpr int kExitMisuse = 2;

// The arguments after the program's name: "--skins FILE", "--skins=FILE",
// "-h"/"--help" and "--version". Help wins over version whatever the order;
// the first argument not understood makes the whole line a misuse.
CommandLine ParseCommandLine(std::span<const std::string> args);

// What the usage names besides the options.
struct UsageFacts {
  std::string programName;         // as the user typed it, for the first line
  std::string userArchive;         // the user's own skin archive
  std::string archiveName;         // the archive file looked for beside the program
  std::string settingsName;        // the settings file's name
  std::string userSettingsFolder;  // where the settings go when the program's folder takes none
  std::string userStateFolder;     // where the debug log goes when the program's folder takes none
  bool x11 = true;                 // the window opens on the X display named by DISPLAY
};

std::string UsageText(Language language, const UsageFacts& facts);
// "Vistello 0.1.0", from the build.
std::string VersionText();
// The line before the usage when the command line is refused.
std::string MisuseText(Language language, const CommandLine& line);

// The whole answer to a line that does not run the calculator, for the
// program running now, in the language its settings or the system choose:
// the version, the usage, or the misuse line and the usage.
std::string AnswerFor(const CommandLine& line, const std::string& programName, bool x11);

}  // namespace vistello::app
