#include "sound/DebugLogFile.h"

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/ShiftJis.h"

namespace vistello::sound {

DebugLogFile::DebugLogFile() {
  const std::string dir = platform::ProgramDirectory();
  if (!dir.empty()) path_ = dir + "/" + std::string(kDebugLogFileName);
}

bool DebugLogFile::Replace(std::string_view bytes) {
  // The lines are UTF-8; the Windows program writes them in the system's
  // code page 932, as its other texts.
#ifdef _WIN32
  return !path_.empty() && platform::WriteFileAtomically(path_, platform::Utf8ToCp932(bytes));
#else
  return !path_.empty() && platform::WriteFileAtomically(path_, bytes);
#endif
}

}  // namespace vistello::sound
