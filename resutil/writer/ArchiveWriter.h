// Builds resource archives in the format ResArchive reads: for tools (brsc) and
// tests, never linked into the program.
//
//   ArchiveWriter writer({.keySeed = 1234});
//   const int skins = writer.AddType(FourCC("Skin"));
//   ArchiveEntry skin{.id = 1, .mode = 3};
//   skin.content = ...;
//   skin.subChunks.push_back({FourCC("NAME"), {'A', 0}});
//   writer.AddEntry(skins, std::move(skin));
//   std::vector<std::uint8_t> bytes = writer.Build();   // standalone archive
//   // Appended: the same bytes behind any file (needs checkWord, the default).
//
// Output is deterministic for the same options and entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resutil/ResArchive.h"

namespace vistello {

struct ArchiveSubChunk {
  std::uint32_t tag = 0;
  std::vector<std::uint8_t> data{};  // at most 255 bytes
  std::uint8_t padLength = 0;      // zero bytes after the data, skipped by readers
};

struct ArchiveEntry {
  std::uint32_t id = 0;
  std::uint8_t mode = 0;           // encryption mode 0-3 (effective when keySeed != 0)
  std::vector<ArchiveSubChunk> subChunks{};  // at most 255, the area at most 65535 bytes
  std::vector<std::uint8_t> content{};     // stored enciphered as the mode says
  std::vector<std::uint8_t> tail{};        // at most 255 bytes after the content, stored plain
};

struct ArchiveWriterOptions {
  std::uint32_t keySeed = 0;       // 0: nothing is enciphered
  // Bits 2-4: chunk exponent (chunk 256 << c); bits 0-1: period exponent
  // (period mask (2 << p) - 1). The default: chunks of 2048, period mask 1.
  std::uint8_t layout = 3 << 2;
  // True: tag and magic scrambled with a verifiable check word, so the archive
  // also opens appended behind another file. False: check word 0, standalone only.
  bool checkWord = true;
  std::uint32_t ownerTag = kArchiveOwnerTag;
  std::uint32_t magic = kArchiveMagic;
  std::uint32_t noiseSeed = 1;     // seeds the header words that carry no meaning
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(ArchiveWriterOptions options = {});

  // Types are stored in the order they are added; a tag may be added twice.
  int AddType(std::uint32_t fourcc);
  // Appends an entry to type `typeIndex` (from AddType); returns its entry index.
  int AddEntry(int typeIndex, ArchiveEntry entry);

  // The archive's bytes. Throws std::invalid_argument for out-of-range fields
  // (sub-chunk data over 255 bytes, more than 255 sub-chunks, a sub-chunk area
  // over 65535 bytes, a tail over 255 bytes, a mode over 3, a bad type index).
  std::vector<std::uint8_t> Build() const;

  const ArchiveWriterOptions& Options() const { return options_; }

 private:
  struct Type {
    std::uint32_t fourcc;
    std::vector<ArchiveEntry> entries;
  };
  ArchiveWriterOptions options_;
  std::vector<Type> types_;
};

// Files the tools read whole (contents, sounds, the file an archive is
// appended to) are refused beyond this size.
inline constexpr std::size_t kMaxToolInputSize = std::size_t{1} << 30;

// Writes `archive` to `path`, behind the bytes of `prefixFile` when that is not
// empty (an appended archive), and replaces `path` whole, so that an
// interrupted build never leaves a half-written archive or program. An
// appended archive gets the permissions of the file it is appended to (a
// program stays executable). False when a file cannot be read or written;
// `error`, when given, then says which.
bool WriteArchiveFile(const std::string& path, const std::vector<std::uint8_t>& archive,
                      const std::string& prefixFile = {}, std::string* error = nullptr);

}  // namespace vistello
