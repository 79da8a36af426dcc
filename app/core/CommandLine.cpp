#include "app/core/CommandLine.h"

#ifndef VISTELLO_VERSION
#error "the build names the version"
#endif

namespace vistello::app {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& a : args) {
    StartAction wanted = StartAction::Misuse;
    if (a == "-h" || a == "--help") {
      wanted = StartAction::Help;
    } else if (a == "--version") {
      wanted = StartAction::Version;
    }
    if (wanted == StartAction::Misuse) {
      line.action = StartAction::Misuse;
      line.offending = a;
      return line;
    }
    // Help wins over version, whatever the order.
    if (line.action != StartAction::Help) line.action = wanted;
  }
  return line;
}

std::string UsageText(const UsageFacts& f) {
  const std::string name = f.programName.empty() ? "vistello" : f.programName;
  std::string t;
  t += "Usage: " + name + " [--help | --version]\n";
  t += "\n";
  t += "A skinnable desk calculator. Without arguments it opens its window.\n";
  t += "\n";
  t += "Options:\n";
  t += "  -h, --help     show this help and exit\n";
  t += "      --version  show the name and version and exit\n";
  t += "\n";
  t += "Files:\n";
  const auto row = [&t](const std::string& what, const std::string& text) {
    t += "  " + what;
    t += what.size() < 21 ? std::string(21 - what.size(), ' ') : std::string(" ");
    t += text + "\n";
  };
  const std::string documents = f.documentsDir.empty() ? std::string("the documents folder") : f.documentsDir;
  row("the program file", "the skins, when an archive is appended to it");
  row(f.archiveName, "beside the program: the skins, when the program carries none");
  row(f.settingsName, "the settings, state and journal: beside the program, or in");
  row("", documents + " when the program's folder cannot take them;");
  row("", "saved a few seconds after each change and when the program ends");
  row("DebugMes.Err", "beside the program: written when button sounds fail");
  t += "\n";
  t += "Environment:\n";
  if (f.x11) row("DISPLAY", "the X display the window opens on");
  row("VISTELLO_TRACE", "when set, the window mode and every message also go to standard error");
  return t;
}

std::string VersionText() { return std::string("Vistello ") + VISTELLO_VERSION + "\n"; }

std::string MisuseText(const CommandLine& line) {
  return "vistello: unknown argument '" + line.offending + "'\n";
}

}  // namespace vistello::app
