// Little-endian reads and writes, and four-letter resource tags: the one home
// of these helpers for the archive, its writer, the skin records and the
// tools.
//
// Two ways in. Over a span with an offset, checked: a read outside the span
// gives 0 and a write outside it does nothing, so a length check that is off
// by one can never touch memory outside the buffer. Over a bare pointer,
// unchecked, for fixed-size records and hot loops whose bounds the caller has
// already settled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vistello {

// ---- unchecked: `p` must hold the bytes read or written ----

inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline std::uint64_t LoadU64(const std::uint8_t* p) { return LoadU32(p) | std::uint64_t{LoadU32(p + 4)} << 32; }

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void StoreU64(std::uint8_t* p, std::uint64_t v) {
  StoreU32(p, static_cast<std::uint32_t>(v));
  StoreU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// ---- checked: `at` is an offset into `b` ----

inline bool Fits(std::size_t size, std::size_t at, std::size_t n) { return at <= size && size - at >= n; }

inline std::uint8_t LoadU8(std::span<const std::uint8_t> b, std::size_t at) { return at < b.size() ? b[at] : 0; }
inline std::int8_t LoadS8(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int8_t>(LoadU8(b, at));
}

inline std::uint16_t LoadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return Fits(b.size(), at, 2) ? LoadU16(b.data() + at) : 0;
}
inline std::int16_t LoadS16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(LoadU16(b, at));
}

inline std::uint32_t LoadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return Fits(b.size(), at, 4) ? LoadU32(b.data() + at) : 0;
}
inline std::int32_t LoadS32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(LoadU32(b, at));
}

inline std::uint64_t LoadU64(std::span<const std::uint8_t> b, std::size_t at) {
  return Fits(b.size(), at, 8) ? LoadU64(b.data() + at) : 0;
}

inline void StoreU8(std::span<std::uint8_t> b, std::size_t at, std::uint8_t v) {
  if (at < b.size()) b[at] = v;
}

inline void StoreU16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  if (Fits(b.size(), at, 2)) StoreU16(b.data() + at, v);
}

inline void StoreU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  if (Fits(b.size(), at, 4)) StoreU32(b.data() + at, v);
}

inline void StoreU64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
  if (Fits(b.size(), at, 8)) StoreU64(b.data() + at, v);
}

// ---- resource tags ----

// A tag of four letters, the first in the low byte: the order the archive
// stores tags in, so a tag reads back with LoadU32. 0 unless exactly four.
constexpr std::uint32_t FourCC(std::string_view tag) {
  if (tag.size() != 4) return 0;
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(tag[static_cast<std::size_t>(i)]);
  return v;
}

// A tag written in the source: four letters, or it does not compile.
template <std::size_t N>
constexpr std::uint32_t FourCC(const char (&tag)[N]) {
  static_assert(N == 5, "a resource tag has four letters");
  return FourCC(std::string_view(tag, 4));
}

}  // namespace vistello
