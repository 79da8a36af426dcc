// The program's command line, read the same way by every front end: the
// options as values, or the reason the line is refused. Front ends turn the
// result into ShellOptions (UserArchiveFor, UserSkins.h) and report a
// refusal themselves.
//
//   const app::CommandLine line = app::ParseCommandLine({argv + 1, argv + argc});
//   if (!line.error.empty()) { print line.error and kUsage on stderr; exit 2 }
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vistello::app {

inline constexpr std::string_view kUsage = "usage: vistello [--skins FILE]\n";

struct CommandLine {
  std::string skinsFile;  // --skins FILE: a skin archive to use instead of the user's default one
  std::string error;      // empty when the line is good
};

// The arguments after the program's name. "--skins FILE" and "--skins=FILE";
// anything else is refused, naming the argument.
CommandLine ParseCommandLine(std::span<const std::string> args);

}  // namespace vistello::app
