#include "sound/DebugLog.h"

namespace vistello::sound {

void DebugLog::Add(std::string_view text, bool quiet) noexcept {
  try {
    if (!quiet) ui_.StandardBeep();
    lines_.emplace_back(text);
    std::string bytes;
    for (const std::string& line : lines_) {
      bytes += line;
      bytes += "\r\n";
    }
    (void)file_.Replace(bytes);
  } catch (...) {
    // A log that cannot be kept is no reason to disturb the user.
  }
}

}  // namespace vistello::sound
