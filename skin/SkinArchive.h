// What the skin code needs of the resource archive reader, as an interface so
// that the loader is tested over in-memory fixtures and later driven by the
// real reader through a thin adapter. Results follow the reader's conventions:
// indices and sizes are non-negative on success, negative on failure; status
// codes are 0 on success.
#pragma once

#include <array>
#include <cstdint>

namespace vistello::skin {

// Status codes of sub-chunk reads that the catalogue distinguishes.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNoSubChunk = 18;

class SkinArchive {
 public:
  virtual ~SkinArchive() = default;

  // Opens the archive again from the path and magic that start-up used. 0 on success.
  virtual int Reopen() = 0;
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
  // Copies the data of sub-chunk `tag` (at most 255 bytes) to the start of `buffer`.
  virtual int ReadSubChunk(int typeIndex, int entryIndex, std::array<std::uint8_t, 256>& buffer,
                           std::uint32_t tag) = 0;
};

}  // namespace vistello::skin
