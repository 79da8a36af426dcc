// What the skin code needs of the resource archive reader, as an interface so
// that the loader is tested over in-memory fixtures and driven by the real
// reader through a thin adapter (ArchiveSource). Results follow the reader's
// conventions: indices and sizes are non-negative on success, a ResResult on
// failure; statuses are ResStatus values.
#pragma once

#include <array>
#include <cstdint>

#include "resutil/ResStatus.h"

namespace vistello::skin {

class SkinArchive {
 public:
  virtual ~SkinArchive() = default;

  // Opens the archive again from where start-up opened it. kStatusOk on success.
  virtual ResStatus Reopen() = 0;
  // Ends a loading pass (closes the file, frees the directory).
  virtual void Release() = 0;

  virtual int FindType(std::uint32_t fourcc) = 0;
  virtual int FindEntry(int typeIndex, std::uint32_t id) = 0;
  virtual std::int64_t EntryContentSize(int typeIndex, int entryIndex) = 0;
  // Reads up to `length` content bytes from `offset` into `buffer`; returns the
  // count read (fewer at the end of the content) or a negative result. Never
  // writes more than `length` bytes.
  virtual std::int64_t ReadEntryContent(int typeIndex, int entryIndex, std::int64_t offset,
                                        std::uint8_t* buffer, std::int64_t length) = 0;
  // Copies the data of sub-chunk `tag` (at most 255 bytes) to the start of
  // `buffer`; kStatusNoSubChunk when the entry has none.
  virtual ResStatus ReadSubChunk(int typeIndex, int entryIndex, std::array<std::uint8_t, 256>& buffer,
                                 std::uint32_t tag) = 0;
};

}  // namespace vistello::skin
