// A small byte-stream interface (read, write, seek with 32- or 64-bit offsets,
// size) for code that reads archive entries or moves bytes through memory.
#pragma once

#include <cstdint>

namespace vistello {

enum SeekOrigin : std::uint16_t {
  kFromBeginning = 0,
  kFromCurrent = 1,
  kFromEnd = 2,
};

class TStream {
 public:
  virtual ~TStream() = default;

  // Bytes read or written (0..count), or -1 on failure. A count <= 0 does nothing.
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  // The new position, or -1 when the stream refuses the target. The 32-bit form
  // forwards to the 64-bit one and returns the low 32 bits of its result.
  virtual std::int32_t Seek(std::int32_t offset, std::uint16_t origin);
  virtual std::int64_t Seek(std::int64_t offset, std::uint16_t origin) = 0;

  // Size in bytes. The default asks Seek for the end and returns to the current
  // position; streams that know their size override it.
  virtual std::int64_t Size();
  std::int64_t Position() { return Seek(std::int64_t{0}, kFromCurrent); }

  // Whole-buffer transfers: true only when exactly `count` bytes moved.
  bool ReadBuffer(void* buffer, std::int32_t count) { return count >= 0 && Read(buffer, count) == count; }
  bool WriteBuffer(const void* buffer, std::int32_t count) {
    return count >= 0 && Write(buffer, count) == count;
  }

 protected:
  TStream() = default;
  TStream(const TStream&) = default;
  TStream& operator=(const TStream&) = default;
};

inline std::int32_t TStream::Seek(std::int32_t offset, std::uint16_t origin) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Seek(std::int64_t{offset}, origin)));
}

inline std::int64_t TStream::Size() {
  const std::int64_t position = Seek(std::int64_t{0}, kFromCurrent);
  const std::int64_t end = Seek(std::int64_t{0}, kFromEnd);
  Seek(position, kFromBeginning);
  return end;
}

}  // namespace vistello
