#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace vistello::platform {

void* LoadSharedLibrary(const char* soname) {
  if (!soname || !*soname) return nullptr;
  // Global, as a linked library's are: plugins it loads in turn (ALSA's)
  // may look its symbols up there.
  return dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
}

void* SharedLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace vistello::platform
