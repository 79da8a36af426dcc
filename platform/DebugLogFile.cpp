#include "platform/DebugLogFile.h"

#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace vistello::platform {

DebugLogFile::DebugLogFile() {
  const std::string dir = ProgramDirectory();
  if (!dir.empty()) path_ = dir + "/" + std::string(sound::kDebugLogFileName);
}

bool DebugLogFile::Replace(std::string_view bytes) {
  // The lines are UTF-8 already, as the Linux program writes them.
  return !path_.empty() && WriteFileAtomically(path_, bytes);
}

}  // namespace vistello::platform
