// The skin code's view of the program's resource archive reader: every loading
// pass reopens the archive from where start-up opened it.
#pragma once

#include <string>

#include "resutil/ResArchive.h"
#include "skin/SkinArchive.h"

namespace vistello::skin {

class ArchiveSource : public SkinArchive {
 public:
  explicit ArchiveSource(ResArchive& archive, std::uint32_t tag = kArchiveOwnerTag, std::uint32_t magic = kArchiveMagic)
      : archive_(archive), tag_(tag), magic_(magic) {}

  // Opens `path` as OpenArchive does ("" is `programFile` itself, a bare name
  // lies beside it) and remembers both for Reopen.
  ResStatus Open(const std::string& path, const std::string& programFile = {});

  const std::string& Path() const { return path_; }
  ResArchive& Archive() { return archive_; }

  ResStatus Reopen() override;
  void Release() override;
  int FindType(std::uint32_t fourcc) override;
  int FindEntry(int typeIndex, std::uint32_t id) override;
  std::int64_t EntryContentSize(int typeIndex, int entryIndex) override;
  std::int64_t ReadEntryContent(int typeIndex, int entryIndex, std::int64_t offset, std::uint8_t* buffer,
                                std::int64_t length) override;
  ResStatus ReadSubChunk(int typeIndex, int entryIndex, std::array<std::uint8_t, 256>& buffer,
                         std::uint32_t tag) override;

 private:
  ResArchive& archive_;
  std::uint32_t tag_;
  std::uint32_t magic_;
  std::string path_;
  std::string programFile_;
};

}  // namespace vistello::skin
