// The process-owned lock as a named mutex: the name exists while a handle to
// it is open, and the system closes the handles of a process that ends.
#include "platform/ProcessLock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/win32/Wide.h"

namespace vistello::platform {
namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

ProcessLock& ProcessLock::operator=(ProcessLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

std::string ProcessLock::LockFilePath(std::string_view name) {
  // Backslashes separate namespaces in object names: escaped, with the escape
  // character itself, so that distinct names stay distinct. A name too long
  // for an object name is cut and tagged with a hash of the whole.
  std::string out = "Local\\vistello-";
  for (char c : name) {
    if (c == '\\') {
      out += "%5C";
    } else if (c == '%') {
      out += "%25";
    } else {
      out += c;
    }
  }
  constexpr std::size_t kMaxName = 200;
  if (out.size() > kMaxName) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    out.resize(kMaxName - 17);
    // A cut UTF-8 character would not widen.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80) != 0) out.pop_back();
    char tag[20];
    std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(h));
    out += tag;
  }
  return out;
}

ProcessLock::Result ProcessLock::Acquire(std::string_view name) {
  Release();
  const std::wstring wide = win32::Widen(LockFilePath(name));
  if (wide.empty()) return Result::Unavailable;
  SetLastError(ERROR_SUCCESS);
  const HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
  const DWORD err = GetLastError();
  if (h == nullptr) return err == ERROR_ACCESS_DENIED ? Result::HeldElsewhere : Result::Unavailable;
  if (err == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return Result::HeldElsewhere;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return Result::Acquired;
}

void ProcessLock::Release() {
  if (handle_ == -1) return;
  CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

// A mutex does not name its owner; the front end finds the other instance's window itself.
std::int64_t ProcessLock::HolderProcess(std::string_view /*name*/) { return 0; }

}  // namespace vistello::platform
