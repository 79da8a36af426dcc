/*
 * Greedy LZSS encoding. At each position, 3-byte hash chains find the longest earlier match of 3
 * to 18 bytes within 4095 bytes, which is written as a 2-byte ring position and length; otherwise
 * one literal byte is written. A flag byte ahead of each group of eight items marks literals with
 * set bits, lowest bit first. Every consumed position is hashed in, so later searches can reach
 * it.
 */
#include "resutil/writer/LzssEncoder.h"

#include <algorithm>

namespace vistello {

namespace {

constexpr std::size_t kWindow = 4095;  // farthest distance used
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
// Where the decoder's ring holds input byte 0. For example, a source at index 6 lies at (4078 + 6)
// & 0xFFF = 0xFF4, which is written as the bytes 0xF4 and 0xF0 | (length - 3).
constexpr std::uint32_t kRingStart = 4096 - 18;
constexpr int kHashBits = 14;
constexpr int kMaxChain = 256;

std::uint32_t Hash3(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<std::uint8_t> LzssEncode(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size + size / 8 + 16);
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> head(std::size_t{1} << kHashBits, kNone);
  // prev links each hashed position to the previous position with the same hash, and head holds
  // the newest one per hash.
  std::vector<std::size_t> prev(size, kNone);
  auto insert = [&](std::size_t i) {
    if (i + kMinMatch > size) return;
    const std::uint32_t h = Hash3(data + i);
    prev[i] = head[h];
    head[h] = i;
  };

  std::size_t flagAt = 0;
  int item = 8;
  std::size_t i = 0;
  while (i < size) {
    if (item == 8) {
      flagAt = out.size();
      out.push_back(0);
      item = 0;
    }
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (i + kMinMatch <= size) {
      const std::size_t limit = std::min(kMaxMatch, size - i);
      std::size_t candidate = head[Hash3(data + i)];
      // Hash collisions do no harm, because the byte comparison measures the real length. The
      // chain walk stops after 256 steps or beyond the 4095-byte window.
      for (int chain = 0; chain < kMaxChain && candidate != kNone && i - candidate <= kWindow; ++chain) {
        std::size_t length = 0;
        while (length < limit && data[candidate + length] == data[i + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - candidate;
          if (length == limit) break;
        }
        candidate = prev[candidate];
      }
    }
    if (bestLength >= kMinMatch) {
      const std::uint32_t position = (kRingStart + static_cast<std::uint32_t>(i - bestDistance)) & 0xFFF;
      out.push_back(static_cast<std::uint8_t>(position & 0xFF));
      out.push_back(static_cast<std::uint8_t>(((position >> 4) & 0xF0) | (bestLength - kMinMatch)));
      for (std::size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      // A set flag bit marks a literal; a match leaves its bit at 0.
      out[flagAt] |= static_cast<std::uint8_t>(1u << item);
      out.push_back(data[i]);
      insert(i);
      ++i;
    }
    ++item;
  }
  return out;
}

}  // namespace vistello
