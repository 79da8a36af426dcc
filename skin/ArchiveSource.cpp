/*
 * Adapts the free archive-reader functions to the SkinArchive interface, with each method
 * forwarding to the function of the same name on the shared ResArchive. Open records the path and
 * program file, so Reopen can repeat the same OpenArchive call with the stored tag and magic.
 */
#include "skin/ArchiveSource.h"

namespace vistello::skin {

ResStatus ArchiveSource::Open(const std::string& path, const std::string& programFile) {
  const ResStatus status = OpenArchive(archive_, path, tag_, magic_, programFile);
  // Only a successful open replaces the remembered path and program file, so Reopen after a failed
  // Open still uses the last ones that opened.
  if (status == kStatusOk) {
    path_ = path;
    programFile_ = programFile;
  }
  return status;
}

ResStatus ArchiveSource::Reopen() { return OpenArchive(archive_, path_, tag_, magic_, programFile_); }

void ArchiveSource::Release() { ReleaseArchive(archive_); }

int ArchiveSource::FindType(std::uint32_t fourcc) { return vistello::FindType(archive_, fourcc); }

int ArchiveSource::FindEntry(int typeIndex, std::uint32_t id) { return vistello::FindEntry(archive_, typeIndex, id); }

std::int64_t ArchiveSource::EntryContentSize(int typeIndex, int entryIndex) {
  return vistello::EntryContentSize(archive_, typeIndex, entryIndex);
}

std::int64_t ArchiveSource::ReadEntryContent(int typeIndex, int entryIndex, std::int64_t offset, std::uint8_t* buffer,
                                             std::int64_t length) {
  // The reader takes a length of 0 as "to the end"; here it reads nothing.
  if (buffer == nullptr || length <= 0) return 0;
  return vistello::ReadEntryContent(archive_, typeIndex, entryIndex, offset, buffer, length);
}

ResStatus ArchiveSource::ReadSubChunk(int typeIndex, int entryIndex, std::array<std::uint8_t, 256>& buffer,
                                      std::uint32_t tag) {
  // Passes the fixed 256-byte array as a raw pointer.
  return vistello::ReadSubChunk(archive_, typeIndex, entryIndex, buffer.data(), tag);
}

}  // namespace vistello::skin
