/*
 * Reads whole files and replaces files atomically with POSIX calls. Fd owns one descriptor and
 * closes it on every return path; WriteAll loops over short and interrupted writes.
 * WriteFileAtomically follows a link with ResolveTarget, writes a uniquely named temporary beside
 * the target, copies its mode and owner, flushes it, renames it over the target and then syncs the
 * directory. ReadInto backs both ReadWholeFile overloads, sizing the buffer from fstat but never
 * beyond the caller's limit.
 */
#include "platform/FileIo.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace vistello::platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Adopt(int fd) {
    Reset();
    fd_ = fd;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // close() can report a delayed write error; a save must see it.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    // fd_ is cleared first so the destructor never closes it again; an EINTR from close counts as
    // success.
    return fd < 0 || ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that moves nothing is a failure, so the loop cannot spin forever.
    if (n == 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The file a save really replaces: the target of a link, so that a settings
// file linked from elsewhere stays a link.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    if (real) return real.get();
    // A dangling link: write where it points, relative to the link's folder.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n > 0 && static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      if (target.front() == '/') return target;
      return DirectoryOf(path) + "/" + target;
    }
  }
  // Not a link, or its target could not be read: the path is used as given.
  return path;
}

void SyncDirectory(const std::string& dir) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d) ::fsync(d.Get());  // some file systems refuse; the rename has happened either way
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string DirectoryOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // "name" gives ".", "/etc" gives "/", "a/b/c" gives "a/b".
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

template <typename Buffer>
ReadStatus ReadInto(const std::string& path, std::size_t maxSize, Buffer& out) {
  out.clear();
  // O_NONBLOCK keeps a FIFO from blocking the open; the fstat below then refuses anything not
  // regular.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Unreadable;
  // A file already over the limit is refused before any read.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize) return ReadStatus::TooLarge;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      // The file may have grown since fstat; take what fits the limit.
      if (out.size() >= maxSize) {
        char probe;
        const ssize_t more = ::read(fd.Get(), &probe, 1);
        if (more > 0) return out.clear(), ReadStatus::TooLarge;
        if (more < 0 && errno == EINTR) continue;
        if (more < 0) return out.clear(), ReadStatus::Unreadable;
        break;
      }
      // Grows in 4096-byte steps, never past maxSize.
      out.resize(std::min(maxSize, out.size() + 4096));
    }
    const ssize_t n = ::read(fd.Get(), reinterpret_cast<char*>(out.data()) + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return ReadStatus::Unreadable;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  // Shrinks to what was read, in case the file got shorter since fstat.
  out.resize(used);
  return ReadStatus::Ok;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::size_t maxSize, std::string& out) {
  return ReadInto(path, maxSize, out);
}

ReadStatus ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out) {
  return ReadInto(path, maxSize, out);
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // An existing path counts only when it is a folder.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = DirectoryOf(path);
  // The recursion stops at "." and at "/", whose DirectoryOf is itself.
  if (parent != path && parent != "." && !MakeFolders(parent)) return false;
  // Another process may have made it meanwhile.
  return (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanReplaceFile(const std::string& path) {
  const std::string target = ResolveTarget(path);
  // Opened without O_CREAT or O_TRUNC, so the test leaves the file untouched.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd) {
    struct stat st {};
    return ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(DirectoryOf(target).c_str(), W_OK | X_OK) == 0;
  }
  if (errno != ENOENT) return false;
  struct stat dir {};
  const std::string folder = DirectoryOf(target);
  return ::stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::optional<std::uint32_t> permissions) {
  // Names stay unique across threads through the counter and across processes through the pid.
  static std::atomic<unsigned> counter{0};
  const std::string target = ResolveTarget(path);
  const std::string dir = DirectoryOf(target);

  struct stat old {};
  const bool hadFile = ::stat(target.c_str(), &old) == 0;
  if (hadFile && !S_ISREG(old.st_mode)) return false;

  std::string temp;
  Fd fd;
  // Up to 16 names are tried; O_EXCL never opens an existing file, and any error but EEXIST ends
  // the save.
  for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
    char suffix[48];
    // With pid 1234 and counter 7, "a.ini" gets the temporary "a.ini.1234.7.tmp".
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), counter++);
    temp = target + suffix;
    // 0666 lets the umask decide for a new file, as for any file the user creates.
    fd.Adopt(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd && errno != EEXIST) return false;
  }
  if (!fd) return false;

  bool ok = true;
  if (permissions) {
    ok = ::fchmod(fd.Get(), static_cast<mode_t>(*permissions & 07777)) == 0;
  } else if (hadFile) {
    ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
  }
  if (hadFile) {
    // Keeping the owner only works with the right to do so; a file of our own needs nothing.
    if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
      (void)!::fchown(fd.Get(), old.st_uid, old.st_gid);
  }
  ok = ok && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
  // Close runs even after a failure so the descriptor is released, and its own error still fails
  // the save.
  ok = fd.Close() && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Flushes the rename itself to disk; its failure does not undo the save.
  SyncDirectory(dir);
  return true;
}

}  // namespace vistello::platform
