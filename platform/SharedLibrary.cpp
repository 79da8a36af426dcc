#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace vistello::platform {

void* LoadSharedLibrary(const char* soname) {
  if (!soname || !*soname) return nullptr;
  // RTLD_LOCAL: its symbols stay out of the lookups of everything else.
  return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void* SharedLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace vistello::platform
