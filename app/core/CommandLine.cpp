#include "app/core/CommandLine.h"


namespace vistello::app {

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  constexpr std::string_view kSkins = "--skins";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kSkins) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        line.error = "--skins needs the skin archive file after it";
        return line;
      }
      line.skinsFile = args[++i];
    } else if (a.size() > kSkins.size() && a.compare(0, kSkins.size() + 1, "--skins=") == 0) {
      line.skinsFile = a.substr(kSkins.size() + 1);
    } else {
      line.error = "unknown argument: " + a;
      return line;
    }
  }
  return line;
}

}  // namespace vistello::app
