// What the command line asks for. The calculator itself takes no arguments;
// --help and --version answer without a window and end the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vistello::app {

enum class StartAction {
  Run,      // no arguments: the calculator
  Help,     // the usage, on standard output; status 0
  Version,  // name and version, on standard output; status 0
  Misuse,   // an argument the program does not know: the usage on standard error; status 2
};

struct CommandLine {
  StartAction action = StartAction::Run;
  std::string offending;  // the first argument not understood (Misuse)
};

inline constexpr int kExitMisuse = 2;

// `args` without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What the usage names besides the options.
struct UsageFacts {
  std::string programName;   // as the user typed it, for the first line
  std::string settingsName;  // the settings file's name
  std::string archiveName;   // the archive file looked for beside the program
  std::string documentsDir;  // where the settings go when the program's folder takes none; may be empty
  bool x11 = true;           // the window opens on the X display named by DISPLAY
};

std::string UsageText(const UsageFacts& facts);
// "Vistello 0.1.0", from the build.
std::string VersionText();
// The line before the usage when an argument is not understood.
std::string MisuseText(const CommandLine& line);

}  // namespace vistello::app
