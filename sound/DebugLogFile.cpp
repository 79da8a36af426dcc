#include "sound/DebugLogFile.h"

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/ShiftJis.h"

namespace vistello::sound {

namespace {

std::string InFolder(const std::string& dir) { return dir.empty() ? dir : dir + "/" + std::string(kDebugLogFileName); }

}  // namespace

DebugLogFile::DebugLogFile()
    : DebugLogFile(InFolder(platform::ProgramDirectory()), InFolder(platform::UserStateFolder())) {}

bool DebugLogFile::Write(const std::string& path, std::string_view bytes) const {
  // The lines are UTF-8; the Windows program writes them in the system's
  // code page 932, as its other texts.
#ifdef _WIN32
  return !path.empty() && platform::WriteFileAtomically(path, platform::Utf8ToCp932(bytes));
#else
  return !path.empty() && platform::WriteFileAtomically(path, bytes);
#endif
}

bool DebugLogFile::Replace(std::string_view bytes) {
  if (Write(path_, bytes)) return true;
  if (fallback_.empty() || !platform::MakeFolders(platform::DirectoryOf(fallback_)) || !Write(fallback_, bytes))
    return false;
  path_ = std::move(fallback_);
  fallback_.clear();
  return true;
}

}  // namespace vistello::sound
