#include "resutil/writer/GraphicWriter.h"

#include <cstring>
#include <stdexcept>

#include "resutil/Bytes.h"
#include "resutil/writer/GraphicCodecs.h"
#include "resutil/writer/LzssEncoder.h"

namespace vistello {

namespace {

bool KnownDepth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24 ||
         depth == 32;
}

std::int64_t RowBytes(int width, int depth) { return (std::int64_t{width} * (depth == 15 ? 16 : depth) + 7) / 8; }

void Check(const GraphicPicture& p) {
  if (!KnownDepth(p.depth)) throw std::invalid_argument("graphic: unknown depth " + std::to_string(p.depth));
  if (p.width < 0 || p.width > 0xFFFF || p.height < 0 || p.height > 0xFFFF) {
    throw std::invalid_argument("graphic: size out of range");
  }
  if (p.stride < RowBytes(p.width, p.depth)) throw std::invalid_argument("graphic: stride shorter than a row");
  if (static_cast<std::int64_t>(p.rows.size()) != std::int64_t{p.stride} * p.height) {
    throw std::invalid_argument("graphic: rows are not height x stride bytes");
  }
  if (p.palette.size() > 0xFFFF) throw std::invalid_argument("graphic: palette over 65535 entries");
}

}  // namespace

std::int32_t GraphicStride(int width, int depth) {
  return static_cast<std::int32_t>((RowBytes(width, depth) + 3) & ~std::int64_t{3});
}

GraphicPicture MakeGraphicPicture(int width, int height, int depth) {
  GraphicPicture p;
  p.depth = depth;
  p.width = width;
  p.height = height;
  p.stride = GraphicStride(width, depth);
  p.rows.assign(static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(height), 0);
  return p;
}

std::array<std::uint8_t, 32> MakeGraphicHeader(int depth, int paletteCount, std::int32_t stride, int width,
                                               int height, int kind) {
  std::array<std::uint8_t, 32> h{};
  h[0] = static_cast<std::uint8_t>(depth);
  StoreU16(&h[2], static_cast<std::uint16_t>(paletteCount));
  StoreU32(&h[4], static_cast<std::uint32_t>(stride));
  StoreU16(&h[8], static_cast<std::uint16_t>(width));
  StoreU16(&h[10], static_cast<std::uint16_t>(height));
  h[12] = static_cast<std::uint8_t>(kind);
  return h;
}

std::vector<std::uint8_t> BuildGraphicEntry(const GraphicPicture& p, GraphicStorage storage, int jpegQuality) {
  Check(p);
  std::vector<std::uint8_t> out;
  if (storage == GraphicStorage::Jpeg) {
    if (p.depth != 24 && p.depth != 32) throw std::invalid_argument("graphic: a JPEG needs a 24- or 32-bit picture");
    if (p.width == 0 || p.height == 0) throw std::invalid_argument("graphic: a JPEG cannot be empty");
    if (jpegQuality < 1 || jpegQuality > 100) throw std::invalid_argument("graphic: JPEG quality outside 1-100");
    const auto header = MakeGraphicHeader(24, 0, GraphicStride(p.width, 24), p.width, p.height, 3);
    out.assign(header.begin(), header.end());
    if (!EncodeJpegFile(p, jpegQuality, out)) throw std::runtime_error("graphic: JPEG encoding failed");
    return out;
  }
  const int kind = storage == GraphicStorage::Lzss ? 1 : 0;
  const auto header = MakeGraphicHeader(p.depth, static_cast<int>(p.palette.size()), p.stride, p.width, p.height, kind);
  out.assign(header.begin(), header.end());
  for (std::uint32_t colour : p.palette) {
    std::uint8_t e[4];
    StoreU32(e, colour);
    out.insert(out.end(), e, e + 4);
  }
  if (kind == 0) {
    out.insert(out.end(), p.rows.begin(), p.rows.end());
  } else {
    const std::vector<std::uint8_t> packed = LzssEncode(p.rows.data(), p.rows.size());
    if (packed.size() > 0xFFFFFFFFu) throw std::invalid_argument("graphic: compressed rows over 4 GB");
    std::uint8_t length[4];
    StoreU32(length, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

bool BuildGraphicEntryFromPng(const std::string& path, GraphicStorage storage, std::vector<std::uint8_t>& content,
                              std::string& error, int jpegQuality) {
  GraphicPicture picture;
  if (!ReadPngPicture(path, picture, error)) return false;
  try {
    content = BuildGraphicEntry(picture, storage, jpegQuality);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace vistello
