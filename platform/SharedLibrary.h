// Libraries loaded when a feature first needs them rather than by the loader
// at start-up, where every library linked costs the start of each run.
#pragma once

#include <initializer_list>
#include <utility>

namespace vistello::platform {

// Loads the library named `soname` (a DLL's file name on Windows) for the life
// of the process (a second call finds it loaded); null when it cannot be loaded.
void* LoadSharedLibrary(const char* soname);
// The address of `name` in a library LoadSharedLibrary gave; null when absent.
void* SharedLibrarySymbol(void* library, const char* name);

// Fills each (pointer, name) from `library`. False, with every pointer left
// null, when the library is null or lacks any of the names: the caller then
// goes on without the feature rather than calling into half a library.
template <typename... Functions>
bool BindSymbols(void* library, std::pair<Functions**, const char*>... bindings) {
  bool all = library != nullptr;
  ((all = all && (*bindings.first = reinterpret_cast<Functions*>(SharedLibrarySymbol(library, bindings.second))) != nullptr), ...);
  if (!all) ((*bindings.first = nullptr), ...);
  return all;
}

}  // namespace vistello::platform
