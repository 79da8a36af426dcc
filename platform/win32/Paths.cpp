// The program file and the documents folder as the system reports them.
#include "platform/Paths.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "platform/FileIo.h"
#include "platform/win32/Wide.h"

namespace vistello::platform {

std::string ProgramFile() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return win32::Narrow(std::wstring_view(path.data(), n));
    // Cut to the buffer: try a larger one (long paths reach 32767 characters).
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string ProgramDirectory() {
  const std::string program = ProgramFile();
  return program.empty() ? std::string() : DirectoryOf(program);
}

namespace {

std::string SpecialFolder(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr) return {};
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListW(list, path);
  CoTaskMemFree(list);
  return ok ? win32::Narrow(path) : std::string();
}

}  // namespace

std::string DocumentsFolder() { return SpecialFolder(CSIDL_PERSONAL); }

// Windows keeps the settings in the documents folder, as it always did.
std::string UserSettingsFolder() { return DocumentsFolder(); }
std::string OldUserSettingsFolder() { return {}; }
std::string UserStateFolder() { return {}; }

std::string UserDataFolder() {
  const std::string roaming = SpecialFolder(CSIDL_APPDATA);
  return roaming.empty() ? roaming : roaming + "\\Vistello";
}

}  // namespace vistello::platform
