// Little-endian reads and writes over byte buffers. Out-of-range reads give 0
// and out-of-range writes do nothing, so a caller's length check that is off by
// one can never touch memory outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vistello::skin {

inline std::uint8_t LoadU8(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}

inline std::int8_t LoadS8(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int8_t>(LoadU8(b, at));
}

inline std::uint16_t LoadU16(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) return 0;
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::int16_t LoadS16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(LoadU16(b, at));
}

inline std::uint32_t LoadU32(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::int32_t LoadS32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(LoadU32(b, at));
}

inline void StoreU8(std::span<std::uint8_t> b, std::size_t at, std::uint8_t v) {
  if (at < b.size()) b[at] = v;
}

inline void StoreU16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  StoreU8(b, at, static_cast<std::uint8_t>(v));
  StoreU8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}

inline void StoreU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) StoreU8(b, at + i, static_cast<std::uint8_t>(v >> (8 * i)));
}

// A resource type tag: four letters, the first in the low byte.
constexpr std::uint32_t FourCC(const char (&tag)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3])) << 24);
}

inline constexpr std::uint32_t kTypeInit = FourCC("ClcI");
inline constexpr std::uint32_t kTypeSkin = FourCC("Skin");
inline constexpr std::uint32_t kTypeGraphic = FourCC("CCGf");
inline constexpr std::uint32_t kTypeSound = FourCC("CCSw");
inline constexpr std::uint32_t kTagName = FourCC("NAME");

}  // namespace vistello::skin
