/*
 * Looks up a resource of the silent-wave resource type, by name, in the running program's own
 * module. It returns a view of the resource's bytes, and reports a missing resource apart from one
 * that exists but could not be loaded or is empty.
 */
#include "sound/win32/ModuleWaveResources.h"

#include <windows.h>

#include <string>

#include "sound/SilentWave.h"

namespace vistello::sound {

ResourceStatus ModuleWaveResources::FindWave(std::string_view name, std::span<const std::uint8_t>& image) {
  // Resource names are upper-case ASCII; the wide form is a plain widening.
  const std::wstring wide(name.begin(), name.end());
  const std::wstring type(kSilentWaveType.begin(), kSilentWaveType.end());
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, wide.c_str(), type.c_str());
  if (!found) return ResourceStatus::NotFound;
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return ResourceStatus::NotLoadable;
  // The span is set only on success and points into the loaded module; no bytes are copied.
  image = {static_cast<const std::uint8_t*>(bytes), size};
  return ResourceStatus::Found;
}

}  // namespace vistello::sound
