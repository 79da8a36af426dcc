#include "platform/ProcessLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vistello::platform {
namespace {

bool SafeByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// The name as a file name: safe bytes as they are, every other byte as %XX,
// so that distinct names stay distinct. A name too long for a file name is
// cut and tagged with a hash of the whole.
std::string EscapeName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (SafeByte(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  constexpr std::size_t kMaxEscaped = 180;
  if (out.size() > kMaxEscaped) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    out.resize(kMaxEscaped - 17);
    while (!out.empty() && out.back() == '%') out.pop_back();
    if (out.size() >= 2 && out[out.size() - 2] == '%') out.resize(out.size() - 2);
    char tag[20];
    std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(h));
    out += tag;
  }
  return out;
}

bool IsOwnPrivateFolder(const char* dir) {
  struct stat st {};
  return dir && dir[0] == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         ::access(dir, W_OK | X_OK) == 0;
}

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
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsOwnPrivateFolder(runtime)) return std::string(runtime) + "/vistello-" + EscapeName(name) + ".lock";
  return "/tmp/vistello-" + std::to_string(::geteuid()) + "-" + EscapeName(name) + ".lock";
}

ProcessLock::Result ProcessLock::Acquire(std::string_view name) {
  Release();
  const std::string path = LockFilePath(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return Result::Unavailable;
  // In a shared folder a file planted by someone else must not decide for us.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return Result::Unavailable;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
  }
  // The holder's process id, for whoever looks at the file; the lock does not depend on it.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  handle_ = fd;
  return Result::Acquired;
}

std::int64_t ProcessLock::HolderProcess(std::string_view name) {
  const int fd = ::open(LockFilePath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  char text[24] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  ::close(fd);
  if (n <= 0) return 0;
  std::int64_t pid = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    pid = pid * 10 + (text[i] - '0');
    if (pid > 0x7FFFFFFF) return 0;
  }
  return pid;
}

void ProcessLock::Release() {
  if (handle_ < 0) return;
  // The file stays: removing it would let a later holder lock a different file of the same name.
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace vistello::platform
