// Decoding of graphic entries (type CCGf) into DirectBmp pictures.
//
// An entry is a 32-byte little-endian header, an optional palette of 4-byte
// entries (blue, green, red, reserved), and the pixel data: plain rows (kind 0),
// LZSS-compressed rows (kind 1) or a JPEG file (kind 3).
//
//   header   0 depth (1, 2, 4, 8, 15, 16, 24, 32)   2 palette count (u16)
//            4 row stride (s32)   8 width (u16)   10 height (u16)   12 kind
//            13..31 not read here; handed back with the header
//
// Bad entries are refused (false) without reading or writing outside any
// buffer: sizes are checked against the entry's content before anything is
// allocated, compressed rows must expand to exactly height x stride bytes, and
// a broken JPEG fails the load rather than the process.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "render/DirectBmp.h"
#include "resutil/ResArchive.h"

namespace vistello::skin {

inline constexpr std::size_t kGraphicHeaderSize = 32;
using GraphicHeaderBytes = std::array<std::uint8_t, kGraphicHeaderSize>;

enum GraphicKind : std::uint8_t {
  kGraphicPlain = 0,
  kGraphicCompressed = 1,
  kGraphicJpeg = 3,
};

struct GraphicHeader {
  std::uint8_t depth = 0;
  std::uint16_t paletteCount = 0;
  std::int32_t stride = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t kind = 0;
};

GraphicHeader ParseGraphicHeader(std::span<const std::uint8_t, kGraphicHeaderSize> bytes);

// Bytes that hold `width` pixels of `depth` bits (15 counts as 16), unpadded.
std::int64_t GraphicRowBytes(int width, int depth);

// Whether a picture of `width` x `height` pixels stored at `depth` bits fits
// the bitmap LoadGraphic makes of it (32-bit when `force32`): the limits every
// entry is held to, for tools that check pictures before encoding them.
bool PictureWithinLimits(std::int64_t width, std::int64_t height, int depth, bool force32);

// A graphic entry: type index and entry index as FindType and FindEntry give them.
struct EntryRef {
  int typeIndex = -1;
  int entryIndex = -1;
};

// Reads the graphic entry `ref` of the open `archive` into `target`, which is
// replaced. force32: the target becomes 32-bit blue, green, red, alpha whatever
// the stored depth (palette and 15/16-bit colours with alpha 255, 5- and 6-bit
// channels widened to 0-255; a JPEG gets alpha 255). Otherwise the target keeps
// the stored depth; depths 2 and 15 then have no format and are refused, and a
// JPEG needs depth 24 or 32.
// headerOnly: only the header is read (into headerOut) and the target is left
// alone. headerOut, when given, receives the 32 header bytes.
// False on any failure; the target is then untouched (header refused) or empty.
bool LoadGraphic(ResArchive& archive, EntryRef ref, DirectBmp& target, bool force32, bool headerOnly,
                 GraphicHeaderBytes* headerOut = nullptr);

// Expansion of one stored row of `width` pixels into 32-bit blue, green, red,
// alpha, as LoadGraphic converts (palette: 256 entries of blue, green, red,
// ignored). Depths 1, 2, 4, 8, 15, 16, 24; false for others. Exposed for
// benchmarks and tests.
bool ExpandRowTo32(int depth, const std::uint8_t* stored, std::uint8_t* out, int width,
                   const std::uint8_t* palette);

}  // namespace vistello::skin
