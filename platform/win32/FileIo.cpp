// Whole-file reads and atomic replacement over the Win32 file calls. Paths are
// UTF-8 and may use either slash.
#include "platform/FileIo.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/win32/Wide.h"

namespace vistello::platform {
namespace {

using win32::Widen;

// Owns one Win32 handle and closes it on destruction. INVALID_HANDLE_VALUE means no handle, which
// is also what CreateFileW returns on failure, so testing the object tests the open.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  // Closes any held handle first, so the retry loop in WriteFileAtomically can reuse one Handle
  // across attempts without leaking.
  void Adopt(HANDLE h) {
    Close();
    h_ = h;
  }
  // The member is cleared before CloseHandle, so a second Close or the destructor never closes the
  // same handle twice. It returns true when there was nothing to close, and WriteFileAtomically
  // treats false as a failed write.
  bool Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h == INVALID_HANDLE_VALUE || CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

bool IsSlash(char c) { return c == '/' || c == '\\'; }

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Writes in pieces of at most 1 MiB so each count fits a DWORD: 2.5 MiB goes as 1, 1 and 0.5 MiB.
// A call that writes zero bytes counts as failure, which keeps the loop from spinning.
bool WriteAll(HANDLE h, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(h, p, piece, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

}  // namespace

// Cuts at the last slash of either kind: "a/b/c.txt" gives "a/b", "C:\x" gives "C:\", "/x" gives
// "/" and "name" gives ".".
std::string DirectoryOf(std::string_view path) {
  std::size_t slash = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (IsSlash(path[i])) slash = i;
  if (slash == std::string_view::npos) {
    // "C:name" lives in the current folder of drive C.
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    return ".";
  }
  // The root keeps its slash: "/", "C:\".
  if (slash == 0 || (slash == 2 && path[1] == ':')) return std::string(path.substr(0, slash + 1));
  return std::string(path.substr(0, slash));
}

// Keeps what follows the last slash, or the drive colon at index 1: "C:x.txt" gives "x.txt" and
// "a\b\" gives "".
std::string FileNameOf(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (IsSlash(path[i]) || (i == 1 && path[i] == ':')) start = i + 1;
  return std::string(path.substr(start));
}

// out is empty on every result but Ok. An empty path is Missing; a non-empty one that Widen turns
// into an empty string is Unreadable.
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxSize, std::string& out) {
  out.clear();
  const std::wstring wide = Widen(path);
  if (wide.empty()) return path.empty() ? ReadStatus::Missing : ReadStatus::Unreadable;
  // The sharing flags let other processes write, rename or delete the file while it is read.
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing : ReadStatus::Unreadable;
  }
  // Only a file on a disk: a pipe or a device could block or never end.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return ReadStatus::Unreadable;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return ReadStatus::Unreadable;
  // Checked before any allocation, so an oversized file costs nothing.
  if (static_cast<unsigned long long>(size.QuadPart) > maxSize) return ReadStatus::TooLarge;
  out.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t used = 0;
  // Reads into the buffer sized from the file. A zero-byte read is end of file, and if the file
  // shrank, the final resize trims the buffer. A file that outgrew its size grows the buffer 4096
  // bytes at a time up to maxSize. With maxSize 10000 and a taken size of 9000 that is really
  // 9500, the buffer goes to 10000, 500 more bytes arrive, and end of file leaves 9500.
  for (;;) {
    if (used == out.size()) {
      // The file may have grown since its size was taken; take what fits the limit.
      if (out.size() >= maxSize) {
        char probe;
        DWORD more = 0;
        if (!ReadFile(file.Get(), &probe, 1, &more, nullptr)) return out.clear(), ReadStatus::Unreadable;
        if (more > 0) return out.clear(), ReadStatus::TooLarge;
        break;
      }
      out.resize(std::min(maxSize, out.size() + 4096));
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - used, 1u << 20));
    DWORD got = 0;
    if (!ReadFile(file.Get(), out.data() + used, want, &got, nullptr)) {
      out.clear();
      return ReadStatus::Unreadable;
    }
    if (got == 0) break;
    used += got;
  }
  out.resize(used);
  return ReadStatus::Ok;
}

bool FileExists(const std::string& path) {
  const std::wstring wide = Widen(path);
  // Also true for a folder, since any path with attributes counts.
  return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates the parents first, recursively. The recursion ends at a root, since DirectoryOf("C:\")
// is "C:\" itself, or at "." for a relative path.
bool MakeFolders(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  if (IsFolder(wide)) return true;
  const std::string parent = DirectoryOf(path);
  if (parent != path && parent != "." && !MakeFolders(parent)) return false;
  // A failed create still succeeds if the folder now exists, as when another process made it in
  // between.
  return CreateDirectoryW(wide.c_str(), nullptr) != 0 || IsFolder(wide);
}

// A missing file is replaceable when its folder exists. An existing one must not be a folder or
// read-only, and must open for writing as a disk file; OPEN_EXISTING leaves its contents as they
// are.
bool CanReplaceFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  const DWORD a = GetFileAttributesW(wide.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) return false;
    return IsFolder(Widen(DirectoryOf(path)));
  }
  if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
  Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && GetFileType(file.Get()) == FILE_TYPE_DISK;
}

// Windows files have no POSIX permission bits: `permissions` is not used; a
// replaced file keeps its attributes, a new one takes the folder's defaults.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::optional<std::uint32_t> /*permissions*/) {
  // Shared by all threads so each temp name in this process differs; the process id in the name
  // separates processes.
  static std::atomic<unsigned> counter{0};
  const std::wstring target = Widen(path);
  if (target.empty()) return false;
  const DWORD a = GetFileAttributesW(target.c_str());
  const bool hadFile = a != INVALID_FILE_ATTRIBUTES;
  if (hadFile && (a & FILE_ATTRIBUTE_DIRECTORY)) return false;

  std::wstring temp;
  Handle file(INVALID_HANDLE_VALUE);
  // CREATE_NEW refuses an existing name, so a leftover temp file only moves on to the next counter
  // value, for up to 16 tries; any other error gives up. Share mode 0 keeps others out of the temp
  // file while it is written.
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    wchar_t suffix[48];
    std::swprintf(suffix, 48, L".%lu.%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()), counter++);
    temp = target + suffix;
    file.Adopt(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!file) return false;

  // Flushed before the rename so the data is written out before the target name is switched to it.
  bool ok = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
  // The close is checked, and it must come before the rename since the temp handle shares nothing.
  ok = file.Close() && ok;
  if (ok) {
    // ReplaceFile keeps the old file's attributes and security; a missing
    // file, or a file system without it, takes a plain move.
    ok = hadFile && ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                 nullptr);
    if (!ok) ok = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  // The temp file is removed so no .tmp file is left behind.
  if (!ok) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vistello::platform
