#include "resutil/LzssCodec.h"

#include <algorithm>
#include <cstring>

namespace vistello {

// The ring always holds the last 4096 output bytes, preceded by zeros at the
// start: so a match at ring position p, with the write index at w, copies the
// output from distance ((w - p) & 0xFFF) back (4096 when that is 0), and any
// byte before the start of the output reads as zero. The output buffer itself
// serves as the ring, which saves storing every byte twice.

struct LzssCodec::Input {
  TStream& stream;
  std::uint8_t* block;
  const std::uint8_t* next;     // next unread byte in block
  const std::uint8_t* end;      // end of the bytes in block
  std::uint32_t remaining;      // compressed bytes not yet pulled from the stream
  bool ended = false;

  // Pulls the next block (min(512, remaining) bytes, one stream read) behind the
  // `keep` unread bytes, which move to the front. False once the stream has
  // nothing more to give; the unread bytes stay usable.
  bool Pull() {
    if (remaining == 0) return false;
    const auto keep = static_cast<std::size_t>(end - next);
    std::memmove(block, next, keep);
    next = block;
    end = block + keep;
    const std::uint32_t n = std::min(remaining, kBlockSize);
    if (!stream.ReadBuffer(block + keep, static_cast<std::int32_t>(n))) {
      remaining = 0;
      return false;
    }
    remaining -= n;
    end += n;
    return true;
  }

  bool Fetch(std::uint8_t& c) {
    if (next == end && !Pull()) {
      ended = true;
      return false;
    }
    c = *next++;
    return true;
  }
};

LzssCodec::LzssCodec() : workspace_(std::make_unique<Workspace>()) {}
LzssCodec::~LzssCodec() = default;

namespace {

inline void Copy8(std::uint8_t* dst, const std::uint8_t* src) {
  std::uint64_t v;
  std::memcpy(&v, src, 8);
  std::memcpy(dst, &v, 8);
}

// Copies a match from `distance` back (the source fully inside the output) as 24
// bytes, whatever its length (3..18): up to 21 bytes past the match get
// written, which the caller has room for and overwrites with the items that
// follow. Overlapping matches repeat the bytes they produce.
inline void CopyMatchFast(std::uint8_t* dst, std::uint32_t distance, std::uint32_t length) {
  const std::uint8_t* src = dst - distance;
  if (distance >= 8) {
    // Each step reads only bytes written before it.
    Copy8(dst, src);
    Copy8(dst + 8, src + 8);
    Copy8(dst + 16, src + 16);
    return;
  }
  std::uint64_t pattern;
  switch (distance) {
    case 1: pattern = src[0] * 0x0101010101010101ull; break;
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, src, 2);
      pattern = v * 0x0001000100010001ull;
      break;
    }
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, src, 4);
      pattern = v * 0x0000000100000001ull;
      break;
    }
    default:
      for (std::uint32_t k = 0; k < length; ++k) dst[k] = src[k];
      return;
  }
  std::memcpy(dst, &pattern, 8);
  std::memcpy(dst + 8, &pattern, 8);
  std::memcpy(dst + 16, &pattern, 8);
}

}  // namespace

bool LzssCodec::Decode(std::uint32_t capacity, std::uint8_t* output, std::uint32_t& inOutLength,
                       TStream& stream) {
  std::uint8_t* block = workspace_->block.data();
  Input in{stream, block, block, block, inOutLength};
  std::uint32_t produced = 0;
  bool fits = true;

  // The fast path takes a whole group: at most 17 input bytes (a flag byte and
  // eight two-byte matches) and 8 x 18 output bytes, plus 21 bytes of overshoot
  // from the 24-byte match copies. It also wants 51 more input bytes in hand:
  // they produce at least 21 bytes, so any overshoot is overwritten before
  // decoding can end and nothing past the reported length changes.
  constexpr std::ptrdiff_t kFastInput = 17 + 51;
  constexpr std::uint32_t kFastRoom = 8 * 18 + 21;
  static_assert(kFastInput <= 128, "the carried bytes must fit before the block");

  for (;;) {
    if (in.end - in.next < kFastInput && in.remaining != 0) in.Pull();
    if (in.end - in.next >= kFastInput && capacity - produced >= kFastRoom) {
      // A whole group with neither input nor output checks.
      const std::uint8_t* ip = in.next;
      std::uint32_t flags = *ip++;
      if (flags == 0xFF) {
        std::memcpy(output + produced, ip, 8);
        in.next = ip + 8;
        produced += 8;
        continue;
      }
      for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
          output[produced++] = *ip++;
          continue;
        }
        const std::uint32_t b0 = ip[0];
        const std::uint32_t b1 = ip[1];
        ip += 2;
        const std::uint32_t position = b0 | ((b1 & 0xF0) << 4);
        const std::uint32_t length = (b1 & 0x0F) + 3;
        std::uint32_t distance = (kRingStart + produced - position) & 0xFFF;
        if (distance == 0) distance = kRingSize;
        if (distance <= produced) {
          CopyMatchFast(output + produced, distance, length);
          produced += length;
        } else {
          for (std::uint32_t k = 0; k < length; ++k, ++produced) {
            output[produced] = produced >= distance ? output[produced - distance] : 0;
          }
        }
      }
      in.next = ip;
      continue;
    }

    // One group item by item, near the end of the input or the output.
    std::uint8_t flagByte;
    if (!in.Fetch(flagByte)) break;
    std::uint32_t flags = flagByte;
    for (int item = 0; item < 8 && fits; ++item, flags >>= 1) {
      if (flags & 1) {
        std::uint8_t c;
        if (!in.Fetch(c)) break;
        if (produced == capacity) {
          fits = false;
          break;
        }
        output[produced++] = c;
        continue;
      }
      std::uint8_t b0, b1;
      if (!in.Fetch(b0) || !in.Fetch(b1)) break;
      const std::uint32_t position = b0 | ((std::uint32_t{b1} & 0xF0) << 4);
      std::uint32_t length = (b1 & 0x0F) + 3;
      std::uint32_t distance = (kRingStart + produced - position) & 0xFFF;
      if (distance == 0) distance = kRingSize;
      if (length > capacity - produced) {
        length = capacity - produced;
        fits = false;
      }
      for (std::uint32_t k = 0; k < length; ++k, ++produced) {
        output[produced] = produced >= distance ? output[produced - distance] : 0;
      }
    }
    if (!fits || in.ended) break;
  }

  inOutLength = produced;
  return fits;
}

}  // namespace vistello
