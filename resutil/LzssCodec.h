// Decoder for the archive's LZSS data: 4096-byte ring starting as zeros with
// write index 4078, groups of one flag byte (least significant bit first) and up
// to eight items; flag 1 is a literal byte, flag 0 a match of two bytes b0, b1
// naming ring position b0 | (b1 & 0xF0) << 4 and length (b1 & 0x0F) + 3.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "resutil/Stream.h"

namespace vistello {

class LzssCodec {
 public:
  static constexpr std::uint32_t kBlockSize = 512;
  static constexpr std::uint32_t kRingSize = 4096;
  static constexpr std::uint32_t kRingStart = kRingSize - 18;

  LzssCodec();
  ~LzssCodec();
  LzssCodec(const LzssCodec&) = delete;
  LzssCodec& operator=(const LzssCodec&) = delete;

  // Reads `inOutLength` compressed bytes from `stream` (from its current
  // position, in whole blocks of up to 512 bytes) and expands them into
  // output[0 .. capacity). On return `inOutLength` holds the bytes written.
  // True when decoding ended with the input (a stream that fails to deliver a
  // block ends the input); false when the data would expand beyond `capacity`:
  // the output is then filled to exactly `capacity` and nothing past it is touched.
  bool Decode(std::uint32_t capacity, std::uint8_t* output, std::uint32_t& inOutLength, TStream& stream);

 private:
  struct Input;
  // Reused for every decode; allocated once with the codec.
  struct Workspace {
    // A block, and room before it for the unread end of the previous block.
    std::array<std::uint8_t, kBlockSize + 128> block;
  };
  std::unique_ptr<Workspace> workspace_;
};

// The same as codec.Decode, in the calling form of the reader's other operations.
inline bool Decode(LzssCodec& codec, std::uint32_t capacity, std::uint8_t* output,
                   std::uint32_t& inOutLength, TStream& stream) {
  return codec.Decode(capacity, output, inOutLength, stream);
}

}  // namespace vistello
