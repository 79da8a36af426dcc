#include "platform/DebugLogFile.h"

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/ShiftJis.h"

namespace vistello::platform {

DebugLogFile::DebugLogFile() {
  const std::string dir = ProgramDirectory();
  if (!dir.empty()) path_ = dir + "/" + std::string(sound::kDebugLogFileName);
}

bool DebugLogFile::Replace(std::string_view bytes) {
  // The lines are UTF-8; the Windows program writes them in the system's
  // code page 932, as its other texts.
#ifdef _WIN32
  return !path_.empty() && WriteFileAtomically(path_, Utf8ToCp932(bytes));
#else
  return !path_.empty() && WriteFileAtomically(path_, bytes);
#endif
}

}  // namespace vistello::platform
