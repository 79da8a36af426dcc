/*
 * Loads a library by its UTF-8 name with LoadLibraryW and finds symbols with GetProcAddress; a
 * null or empty name, or a null library, gives null.
 */
#include "platform/SharedLibrary.h"

#include "platform/win32/Wide.h"

namespace vistello::platform {

void* LoadSharedLibrary(const char* soname) {
  if (!soname || !*soname) return nullptr;
  return reinterpret_cast<void*>(LoadLibraryW(win32::Widen(soname).c_str()));
}

void* SharedLibrarySymbol(void* library, const char* name) {
  return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

}  // namespace vistello::platform
