// Builds graphic entries (type CCGf) for tools and tests: a 32-byte header,
// the palette, and the rows stored plain (kind 0), LZSS-compressed (kind 1) or
// as a JPEG file (kind 3). Also reads and writes PNG files for the tools.
//
//   GraphicPicture pic = MakeGraphicPicture(640, 480, 24);
//   ... fill pic.rows ...
//   ArchiveEntry entry{.id = 7, .mode = 2};
//   entry.content = BuildGraphicEntry(pic, GraphicStorage::Lzss);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vistello {

enum class GraphicStorage : std::uint8_t { Plain = 0, Lzss = 1, Jpeg = 3 };

// Stored rows as the entry keeps them.
struct GraphicPicture {
  int depth = 32;        // 1, 2, 4, 8, 15, 16, 24 or 32
  int width = 0;         // 0..65535
  int height = 0;        // 0..65535
  std::int32_t stride = 0;  // bytes per stored row
  std::vector<std::uint8_t> rows{};      // height x stride bytes, top row first
  std::vector<std::uint32_t> palette{};  // 0x00RRGGBB per entry (the top byte is the
                                         // reserved one); up to 65535 entries
};

// Bytes of a row of `width` pixels of `depth` bits, padded to a multiple of 4
// (the layout pictures keep in memory, which compressed rows must match).
std::int32_t GraphicStride(int width, int depth);
// A picture with zeroed rows at the padded stride and no palette.
GraphicPicture MakeGraphicPicture(int width, int height, int depth);

// The 32 header bytes with exactly these field values (tests build bad ones).
std::array<std::uint8_t, 32> MakeGraphicHeader(int depth, int paletteCount, std::int32_t stride, int width,
                                               int height, int kind);

// Entry content for `picture`. Plain and Lzss keep depth, stride and palette.
// Jpeg takes a 24-bit (blue, green, red) or 32-bit (blue, green, red, alpha;
// alpha dropped) picture and records depth 24 without a palette; quality 1-100.
// Throws std::invalid_argument for an inconsistent picture (sizes, depth,
// rows shorter than their pixels), std::runtime_error when JPEG encoding fails.
std::vector<std::uint8_t> BuildGraphicEntry(const GraphicPicture& picture, GraphicStorage storage,
                                            int jpegQuality = 90);

// Reads a PNG of any colour type as a 32-bit picture of blue, green, red,
// alpha bytes as the file holds them (no gamma or alpha conversion). On false
// `error` says why.
bool ReadPngPicture(const std::string& path, GraphicPicture& out, std::string& error);

// The size a PNG file states in its header, read without decoding its pixels,
// so that a tool refuses a huge picture before it takes memory and time.
bool ReadPngSize(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::string& error);

// Writes `height` rows of `width` pixels of blue, green, red, alpha (row y at
// bgra + y x stride) as an 8-bit RGBA PNG.
bool WritePngBgra(const std::string& path, int width, int height, const std::uint8_t* bgra, std::int64_t stride,
                  std::string& error);

// The entry for the PNG at `path`, stored as `storage` (a JPEG drops alpha).
bool BuildGraphicEntryFromPng(const std::string& path, GraphicStorage storage, std::vector<std::uint8_t>& content,
                              std::string& error, int jpegQuality = 90);

}  // namespace vistello
