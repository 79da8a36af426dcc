#include "skin/Graphic.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "resutil/Bytes.h"
#include "resutil/ResStreams.h"
#include "skin/JpegDecoder.h"

namespace vistello::skin {

namespace {

constexpr int kFormat32 = DirectBmp::kFormat32;
// LZSS turns 17 input bytes (a flag and eight 2-byte matches) into at most 144.
constexpr std::int64_t kMaxExpansion = 9;

// Format code of a picture kept at its stored depth; 0 when there is none.
int FormatOfDepth(int depth) {
  switch (depth) {
    case 1: return DirectBmp::kFormat1;
    case 4: return DirectBmp::kFormat4;
    case 8: return DirectBmp::kFormat8;
    case 16: return DirectBmp::kFormat16;
    case 24: return DirectBmp::kFormat24;
    case 32: return DirectBmp::kFormat32;
    default: return 0;
  }
}

bool KnownDepth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24 ||
         depth == 32;
}

std::int64_t PaddedStride(int width, int depth) { return (GraphicRowBytes(width, depth) + 3) & ~std::int64_t{3}; }

// Reads exactly `count` bytes through the cursor; the file stands at its position.
bool ReadExact(ResArchive& archive, EntryCursor& cursor, std::uint8_t* out, std::int64_t count) {
  while (count > 0) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::int64_t>(count, std::int64_t{1} << 30));
    const std::int32_t got = ReadCursor(archive, cursor, out, piece);
    if (got <= 0) return false;
    out += got;
    count -= got;
  }
  return true;
}

std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }
std::uint8_t Widen6(unsigned v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }

void PutPixel(std::uint8_t* out, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  out[0] = b;
  out[1] = g;
  out[2] = r;
  out[3] = 255;
}

template <int Bits>
void ExpandIndexed(const std::uint8_t* in, std::uint8_t* out, int width, const std::uint8_t* palette) {
  constexpr int kPerByte = 8 / Bits;
  constexpr unsigned kMask = (1u << Bits) - 1;
  for (int x = 0; x < width; ++x) {
    const int shift = (kPerByte - 1 - x % kPerByte) * Bits;  // first pixel in the top bits
    const unsigned index = (in[x / kPerByte] >> shift) & kMask;
    const std::uint8_t* p = palette + 4 * index;
    PutPixel(out + 4 * x, p[0], p[1], p[2]);
  }
}

}  // namespace

bool PictureWithinLimits(std::int64_t width, std::int64_t height, int depth, bool force32) {
  // The header keeps each side in 16 bits.
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return false;
  return PaddedStride(static_cast<int>(width), force32 ? 32 : depth) * height <= DirectBmp::kMaxPixelBytes;
}

namespace {

// What decoding needs of the header, checked against the entry before use.
struct Plan {
  GraphicHeader header;
  int format = 0;          // of the target
  int workingDepth = 0;    // 32 when converting
  std::int64_t targetStride = 0;
  std::int64_t pixelStart = 0;  // content offset of the pixel data
  std::uint32_t packedLength = 0;  // kind 1
  std::array<std::uint8_t, 256 * 4> palette{};
  int paletteRead = 0;     // entries read from the entry, at most 256

  bool Converting() const { return workingDepth != header.depth; }
  std::int64_t StoredBytes() const { return std::int64_t{header.height} * header.stride; }
};

// Reads palette and (kind 1) packed length and checks every size, so that a bad
// entry is refused before the target is touched or anything large allocated.
bool MakePlan(ResArchive& archive, EntryCursor& cursor, const GraphicHeader& h, bool force32, Plan& plan) {
  plan.header = h;
  if (h.kind != kGraphicPlain && h.kind != kGraphicCompressed && h.kind != kGraphicJpeg) return false;
  if (!KnownDepth(h.depth)) return false;
  plan.format = force32 ? kFormat32 : FormatOfDepth(h.depth);
  if (plan.format == 0) return false;
  // A JPEG decodes to colour; an indexed or 16-bit target could not hold it.
  if (h.kind == kGraphicJpeg && plan.format != DirectBmp::kFormat24 && plan.format != kFormat32) return false;
  plan.workingDepth = force32 ? 32 : h.depth;
  plan.targetStride = PaddedStride(h.width, plan.workingDepth);
  if (!PictureWithinLimits(h.width, h.height, h.depth, force32)) return false;

  const std::int64_t contentSize = cursor.entry.ContentSize();
  plan.pixelStart = static_cast<std::int64_t>(kGraphicHeaderSize) + std::int64_t{h.paletteCount} * 4;
  if (plan.pixelStart > contentSize) return false;
  plan.paletteRead = std::min<int>(h.paletteCount, 256);
  if (!ReadExact(archive, cursor, plan.palette.data(), std::int64_t{plan.paletteRead} * 4)) return false;
  if (h.paletteCount > 256 && SeekCursor(archive, cursor, plan.pixelStart) < 0) return false;
  const std::int64_t dataSize = contentSize - plan.pixelStart;

  if (h.kind == kGraphicJpeg) return dataSize > 0;
  if (h.stride < 0 || h.stride < GraphicRowBytes(h.width, h.depth)) return false;
  if (h.kind == kGraphicPlain) return plan.StoredBytes() <= dataSize;

  // Compressed rows expand straight into the target's memory: in place when
  // the depth is kept, into its tail when converting.
  if (plan.Converting() ? h.stride > plan.targetStride : h.stride != plan.targetStride) return false;
  std::uint8_t length[4];
  if (!ReadExact(archive, cursor, length, 4)) return false;
  plan.packedLength = LoadU32(length);
  return plan.packedLength <= dataSize - 4 && plan.StoredBytes() <= kMaxExpansion * plan.packedLength;
}

// The colours that stored indices select when converting: the stored depth's
// default grey ramp (as its own bitmap format has it), then the entry's palette.
void ConversionPalette(const Plan& plan, std::array<std::uint8_t, 256 * 4>& out) {
  const int depth = plan.header.depth;
  if (depth <= 8) {
    const int top = (1 << depth) - 1;
    for (int i = 0; i <= top; ++i) {
      const int level = depth == 4 ? (i == 15 ? 255 : 16 * i) : i * 255 / top;
      std::memset(&out[static_cast<std::size_t>(i) * 4], level, 3);
    }
  }
  std::memcpy(out.data(), plan.palette.data(), static_cast<std::size_t>(plan.paletteRead) * 4);
}

bool FillPlain(ResArchive& archive, EntryCursor& cursor, const Plan& plan, DirectBmp& target,
               const std::uint8_t* palette) {
  const GraphicHeader& h = plan.header;
  if (h.height == 0 || h.width == 0) return true;
  const std::int64_t t = plan.targetStride;
  if (!plan.Converting() && h.stride == t) return ReadExact(archive, cursor, target.Row(0), t * h.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(h.stride));
  for (int y = 0; y < h.height; ++y) {
    if (!ReadExact(archive, cursor, row.data(), h.stride)) return false;
    std::uint8_t* out = target.Row(y);
    if (plan.Converting()) {
      ExpandRowTo32(h.depth, row.data(), out, h.width, palette);
    } else {
      const std::int64_t n = std::min<std::int64_t>(h.stride, t);
      std::memcpy(out, row.data(), static_cast<std::size_t>(n));
      std::memset(out + n, 0, static_cast<std::size_t>(t - n));
    }
  }
  return true;
}

bool FillCompressed(ResArchive& archive, EntryCursor& cursor, const Plan& plan, DirectBmp& target,
                    const std::uint8_t* palette) {
  const GraphicHeader& h = plan.header;
  const std::int64_t stored = plan.StoredBytes();
  if (stored == 0) return true;
  if (!target.HasPixelMemory()) return false;
  std::uint8_t* base = target.Row(0);
  const std::int64_t t = plan.targetStride;
  const std::int64_t s = h.stride;
  // Converting: the stored rows go to the tail, so that expanding row y from the
  // top never overwrites a stored row after y.
  const std::int64_t tail = plan.Converting() ? (t - s) * h.height : 0;
  TResReadStream stream(archive, true, cursor);
  std::uint32_t produced = plan.packedLength;
  if (!archive.codec.Decode(static_cast<std::uint32_t>(stored), base + tail, produced, stream) ||
      produced != stored) {
    return false;
  }
  if (!plan.Converting()) return true;
  std::vector<std::uint8_t> scratch;
  for (std::int64_t y = 0; y < h.height; ++y) {
    const std::uint8_t* in = base + tail + y * s;
    // Where target row y reaches into its own stored row, expand from a copy.
    if ((y + 1) * t > tail + y * s) {
      if (scratch.empty()) scratch.resize(static_cast<std::size_t>(s));
      std::memcpy(scratch.data(), in, static_cast<std::size_t>(s));
      in = scratch.data();
    }
    ExpandRowTo32(h.depth, in, base + y * t, h.width, palette);
  }
  return true;
}

bool Fill(ResArchive& archive, EntryCursor& cursor, const Plan& plan, DirectBmp& target) {
  const GraphicHeader& h = plan.header;
  if (h.kind == kGraphicJpeg) {
    TResReadStream stream(archive, true, cursor);
    const std::int64_t size = cursor.entry.ContentSize() - plan.pixelStart;
    if (!DecodeJpeg(stream, size, h.width, h.height, plan.format, target)) return false;
    std::memcpy(target.Palette(), plan.palette.data(), static_cast<std::size_t>(plan.paletteRead) * 4);
    return true;
  }
  if (!target.Allocate(h.width, h.height, plan.format) || target.Stride() != plan.targetStride) return false;
  std::memcpy(target.Palette(), plan.palette.data(), static_cast<std::size_t>(plan.paletteRead) * 4);
  std::array<std::uint8_t, 256 * 4> palette{};
  if (plan.Converting()) ConversionPalette(plan, palette);
  return h.kind == kGraphicPlain ? FillPlain(archive, cursor, plan, target, palette.data())
                                 : FillCompressed(archive, cursor, plan, target, palette.data());
}

}  // namespace

GraphicHeader ParseGraphicHeader(std::span<const std::uint8_t, kGraphicHeaderSize> b) {
  GraphicHeader h;
  h.depth = b[0];
  h.paletteCount = LoadU16(&b[2]);
  h.stride = static_cast<std::int32_t>(LoadU32(&b[4]));
  h.width = LoadU16(&b[8]);
  h.height = LoadU16(&b[10]);
  h.kind = b[12];
  return h;
}

std::int64_t GraphicRowBytes(int width, int depth) {
  const int bits = depth == 15 ? 16 : depth;
  return (std::int64_t{width} * bits + 7) / 8;
}

bool ExpandRowTo32(int depth, const std::uint8_t* in, std::uint8_t* out, int width, const std::uint8_t* palette) {
  switch (depth) {
    case 1: ExpandIndexed<1>(in, out, width, palette); return true;
    case 2: ExpandIndexed<2>(in, out, width, palette); return true;
    case 4: ExpandIndexed<4>(in, out, width, palette); return true;
    case 8:
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = palette + 4 * in[x];
        PutPixel(out + 4 * x, p[0], p[1], p[2]);
      }
      return true;
    case 15:
      for (int x = 0; x < width; ++x) {
        const unsigned v = LoadU16(in + 2 * x);
        PutPixel(out + 4 * x, Widen5(v & 31), Widen5((v >> 5) & 31), Widen5((v >> 10) & 31));
      }
      return true;
    case 16:
      for (int x = 0; x < width; ++x) {
        const unsigned v = LoadU16(in + 2 * x);
        PutPixel(out + 4 * x, Widen5(v & 31), Widen6((v >> 5) & 63), Widen5(v >> 11));
      }
      return true;
    case 24: {
      int x = 0;
      if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time (the fourth belongs to the next pixel and is replaced by alpha).
        for (; x + 1 < width; ++x) {
          std::uint32_t v;
          std::memcpy(&v, in + 3 * x, 4);
          v |= 0xFF000000u;
          std::memcpy(out + 4 * x, &v, 4);
        }
      }
      for (; x < width; ++x) PutPixel(out + 4 * x, in[3 * x], in[3 * x + 1], in[3 * x + 2]);
      return true;
    }
    default: return false;
  }
}

bool LoadGraphic(ResArchive& archive, EntryRef ref, DirectBmp& target, bool force32, bool headerOnly,
                 GraphicHeaderBytes* headerOut) {
  GraphicHeaderBytes bytes{};
  const auto headerSize = static_cast<std::int64_t>(kGraphicHeaderSize);
  if (ReadEntryContent(archive, ref.typeIndex, ref.entryIndex, 0, bytes.data(), headerSize) != headerSize) {
    return false;
  }
  if (headerOnly) {
    if (headerOut != nullptr) *headerOut = bytes;
    return true;
  }
  const GraphicHeader header = ParseGraphicHeader(bytes);
  if (header.kind > kGraphicJpeg) return false;
  const DirEntry* entry = GetEntry(archive, ref.typeIndex, ref.entryIndex);
  if (entry == nullptr) return false;
  EntryCursor cursor{*entry, 0};
  if (SeekCursor(archive, cursor, headerSize) < 0) return false;
  if (headerOut != nullptr) *headerOut = bytes;
  try {
    auto plan = std::make_unique<Plan>();
    if (!MakePlan(archive, cursor, header, force32, *plan)) return false;
    if (Fill(archive, cursor, *plan, target)) return true;
  } catch (...) {
    // A failed allocation of scratch memory fails the load like any other fault.
  }
  target.Release();
  return false;
}

}  // namespace vistello::skin
