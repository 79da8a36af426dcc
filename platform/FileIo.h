// Whole-file reads and the atomic replacement of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistello::platform {

enum class ReadStatus {
  Ok,
  Missing,     // no such file (or a dangling link)
  Unreadable,  // not a regular file, no permission, an I/O error
  TooLarge,    // larger than the caller's limit
};

// Reads a regular file whole. Never blocks on a FIFO or device standing in
// the file's place: such files are refused as unreadable.
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxSize, std::string& out);
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out);

// True when something (a file, a folder, a link to one) stands at `path`.
bool FileExists(const std::string& path);

// True when `path` can take a save: an existing file must be a regular file
// that opens for writing, a missing one needs a writable directory. Nothing
// is created or changed.
bool CanReplaceFile(const std::string& path);

// Writes `bytes` to a new file in the same directory, flushes it to the disk
// and renames it over `path`, so that a crash or a failed write leaves either
// the old file or the new one, never a mixture. A link is followed and its
// target replaced. The file gets `permissions` (bits 07777) when given; else
// an existing file keeps its own and a new one gets what the umask leaves.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::optional<std::uint32_t> permissions = std::nullopt);

// Creates the folder `path` and any missing folders above it (private to the
// user: 0700 on Linux). True when it stands as a folder afterwards.
bool MakeFolders(const std::string& path);

// The directory part of a path ("." for a bare name) and the last component.
std::string DirectoryOf(std::string_view path);
std::string FileNameOf(std::string_view path);

}  // namespace vistello::platform
