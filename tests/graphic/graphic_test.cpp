/*
 * Exercises skin::LoadGraphic, which reads a CCGf entry from an archive into a DirectBmp; each
 * test builds its archive in a scratch file with the writer helpers. Parameterised suites check
 * converting every stored depth to 32-bit, keeping depth, rows and palette without force32, LZSS
 * rows matching plain rows under each encryption mode, odd plain strides, palette limits and
 * header-only loads. The refusal and broken-JPEG tables require every rejected entry to leave the
 * target untouched or empty. skin::JpegMarkersWhole is tested on hand-built files, including
 * progressive ones at the scan limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resutil/Bytes.h"
#include "resutil/writer/LzssEncoder.h"
#include "skin/Graphic.h"
#include "skin/JpegStructure.h"
#include "tests/graphic/GraphicFixture.h"

namespace vistello::testing {
namespace {

using skin::EntryRef;
using skin::GraphicHeaderBytes;
using skin::LoadGraphic;
using Bgra = std::array<std::uint8_t, 4>;

// Reads pixel x of row y as four bytes, which is meaningful only for a 32-bit target.
Bgra PixelAt(const DirectBmp& b, int x, int y) {
  const std::uint8_t* p = b.Row(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// A 2x2 32-bit picture of 0xAB bytes, to see whether a failed load left it alone.
void FillMarker(DirectBmp& b) {
  ASSERT_TRUE(b.Allocate(2, 2, DirectBmp::kFormat32));
  // Each row is 8 bytes, two pixels of four bytes, and every byte is set to the marker value.
  for (int y = 0; y < 2; ++y) std::memset(b.Row(y), 0xAB, 8);
}

// A failed load leaves the target as it was, or empty; never half-filled.
::testing::AssertionResult UntouchedOrEmpty(const DirectBmp& b) {
  // Counts as empty only with no size and no pixel memory at all.
  if (b.Width() == 0 && b.Height() == 0 && !b.HasPixelMemory()) return ::testing::AssertionSuccess();
  // Otherwise the target must still be the 2x2 32-bit marker with all 16 bytes intact; any other
  // shape means the load replaced it.
  if (b.Width() == 2 && b.Height() == 2 && b.Depth() == 32) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (b.Row(y)[x] != 0xAB) return ::testing::AssertionFailure() << "marker overwritten";
      }
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "target holds a " << b.Width() << "x" << b.Height() << " picture";
}

Bytes Entry(const GraphicPicture& p, GraphicStorage s) { return BuildGraphicEntry(p, s); }

const char* StorageName(GraphicStorage s) { return s == GraphicStorage::Plain ? "plain" : "lzss"; }

// ---------------------------------------------------------------------------------------------
// Conversion into 32-bit, pixel by pixel, for each stored depth.

struct ConversionCase {
  const char* name;
  int depth;
  int width;
  Bytes row;  // one stored row, unpadded
  std::vector<std::uint32_t> palette;
  std::vector<Bgra> expected;
};

// Stores each 16-bit word low byte first, the order the 15- and 16-bit rows below use.
Bytes Words(std::initializer_list<std::uint16_t> words) {
  Bytes b;
  for (std::uint16_t w : words) {
    b.push_back(static_cast<std::uint8_t>(w));
    b.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return b;
}

std::vector<std::uint32_t> Palette8() {
  std::vector<std::uint32_t> p;
  // Entry i has i in its low byte, 255-i in the middle byte and i^0x55 in the top byte, so every
  // index gives a different colour: index 7 gives blue 7, green 248 and red 0x52.
  for (std::uint32_t i = 0; i < 256; ++i) p.push_back(i | (255 - i) << 8 | (i ^ 0x55) << 16);
  return p;
}

// The two colours of the one-bit palette {0x102030, 0xA0B0C0}, with the palette's low byte first.
const Bgra kC0{0x30, 0x20, 0x10, 255};
const Bgra kC1{0xC0, 0xB0, 0xA0, 255};

// Stored bits are read most significant first. For the 15-bit case, each 5-bit channel widens to 8
// bits as (c<<3)|(c>>2), so 0x4210 holds 16 in each channel and gives 132, 0x0001 gives blue 8,
// and the top bit of 0x8000 is ignored. For the 16-bit case, 5-6-5 channels widen the same way
// with green as (g<<2)|(g>>4): 0x0020 gives green 4, and 0x8410 gives 132, 130, 132. The default
// one-bit palette maps 1 to white and 0 to black.
const ConversionCase kConversions[] = {
    // Width 10: the top 10 bits of the first two bytes; set bits after them are ignored.
    {"OneBitWidth10", 1, 10, {0xB0, 0x7F}, {0x102030, 0xA0B0C0}, {kC1, kC0, kC1, kC1, kC0, kC0, kC0, kC0, kC0, kC1}},
    {"OneBitDefaultPalette", 1, 2, {0x80}, {}, {{255, 255, 255, 255}, {0, 0, 0, 255}}},
    {"TwoBit", 2, 5, {0x1B, 0xC0}, {0x000011, 0x002200, 0x330000, 0x445566},
     {{0x11, 0, 0, 255}, {0, 0x22, 0, 255}, {0, 0, 0x33, 255}, {0x66, 0x55, 0x44, 255}, {0x66, 0x55, 0x44, 255}}},
    {"FourBit", 4, 3, {0x1F, 0x80},
     {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888, 0x999999, 0xAAAAAA,
      0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF},
     {{0x11, 0x11, 0x11, 255}, {0xFF, 0xFF, 0xFF, 255}, {0x88, 0x88, 0x88, 255}}},
    {"FourBitDefaultPalette", 4, 2, {0xF7}, {}, {{255, 255, 255, 255}, {112, 112, 112, 255}}},
    {"EightBit", 8, 3, {0, 255, 7}, Palette8(), {{0, 255, 0x55, 255}, {255, 0, 0xAA, 255}, {7, 248, 0x52, 255}}},
    // The palette's reserved byte never becomes alpha.
    {"EightBitReservedByte", 8, 1, {0}, {0x7F123456}, {{0x56, 0x34, 0x12, 255}}},
    // Indices past a short palette keep the 8-bit grey ramp.
    {"EightBitShortPalette", 8, 3, {0, 1, 200}, {0xFF0000, 0x00FF00},
     {{0, 0, 255, 255}, {0, 255, 0, 255}, {200, 200, 200, 255}}},
    {"FifteenBit", 15, 7, Words({0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x4210, 0x0001, 0x8000}),
     {},
     {{255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {132, 132, 132, 255}, {8, 0, 0, 255},
      {0, 0, 0, 255}}},
    {"SixteenBit", 16, 6, Words({0xFFFF, 0x07E0, 0xF800, 0x001F, 0x0020, 0x8410}),
     {},
     {{255, 255, 255, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 4, 0, 255}, {132, 130, 132, 255}}},
    {"TwentyFourBit", 24, 2, {1, 2, 3, 250, 251, 252}, {}, {{1, 2, 3, 255}, {250, 251, 252, 255}}},
    {"ThirtyTwoBitKeepsAlpha", 32, 2, {1, 2, 3, 4, 9, 8, 7, 0}, {}, {{1, 2, 3, 4}, {9, 8, 7, 0}}},
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Each conversion case runs once with plain rows and once with LZSS rows.
class Conversion : public ::testing::TestWithParam<std::tuple<ConversionCase, GraphicStorage>> {};

TEST_P(Conversion, GivesThePixelsOfEachStoredDepth) {
  const auto& [c, storage] = GetParam();
  constexpr int kHeight = 3;
  GraphicPicture p = MakeGraphicPicture(c.width, kHeight, c.depth);
  // The case's row must fit within the padded stride that MakeGraphicPicture gives.
  ASSERT_LE(c.row.size(), static_cast<std::size_t>(p.stride));
  // The same stored row fills all three rows, so every row must give the same expected pixels.
  for (int y = 0; y < kHeight; ++y) std::copy(c.row.begin(), c.row.end(), p.rows.begin() + y * p.stride);
  p.palette = c.palette;
  GraphicArchive a({Entry(p, storage)});
  DirectBmp target;
  // {0, 0} is the first type's first entry; the two flags are force32 and header-only, in that
  // order.
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, target, true, false));
  ASSERT_EQ(target.Depth(), 32);
  ASSERT_EQ(target.Width(), c.width);
  ASSERT_EQ(target.Height(), kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(PixelAt(target, x, y), c.expected[static_cast<std::size_t>(x)]) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, Conversion,
                         ::testing::Combine(::testing::ValuesIn(kConversions),
                                            ::testing::Values(GraphicStorage::Plain, GraphicStorage::Lzss)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + StorageName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// Without force32 the target keeps the stored depth, rows and palette.

class KeepsDepth : public ::testing::TestWithParam<std::tuple<int, GraphicStorage>> {};

TEST_P(KeepsDepth, RowsAndPaletteAsStored) {
  const auto [depth, storage] = GetParam();
  const GraphicPicture p = NoisyPicture(13, 4, depth, static_cast<std::uint32_t>(depth));
  GraphicArchive a({Entry(p, storage)});
  DirectBmp target;
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, target, false, false));
  ASSERT_EQ(target.Depth(), depth);
  // The target's stride must equal the writer's padded stride, so stored and loaded rows line up
  // byte for byte.
  ASSERT_EQ(target.Stride(), p.stride);
  ASSERT_EQ(target.Height(), 4);
  // Only the bytes the pixels use are compared; row padding is left unchecked.
  const auto rowBytes = static_cast<std::size_t>(skin::GraphicRowBytes(13, depth));
  for (int y = 0; y < 4; ++y) {
    EXPECT_TRUE(std::equal(target.Row(y), target.Row(y) + rowBytes, p.rows.begin() + y * p.stride)) << "row " << y;
  }
  for (std::size_t i = 0; i < p.palette.size(); ++i) {
    const std::uint8_t* e = target.Palette() + 4 * i;
    // Palette entries are four bytes, low byte first, and all four, including the top byte, must
    // equal the stored 32-bit value.
    EXPECT_EQ(e[0] | e[1] << 8 | e[2] << 16 | static_cast<std::uint32_t>(e[3]) << 24, p.palette[i]) << "entry " << i;
  }
}

// Depths 2 and 15 are left out; kept at their own depth they are refused (see Depth2Kept and
// Depth15Kept below).
INSTANTIATE_TEST_SUITE_P(Depths, KeepsDepth,
                         ::testing::Combine(::testing::Values(1, 4, 8, 16, 24, 32),
                                            ::testing::Values(GraphicStorage::Plain, GraphicStorage::Lzss)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "_" + StorageName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// Compressed rows (decoded in place, into the tail when converting) give the same
// picture as plain rows, for narrow and wide rows, under every encryption mode.

class CompressedEqualsPlain : public ::testing::TestWithParam<Crypt> {};

TEST_P(CompressedEqualsPlain, ForEveryDepthAndWidth) {
  const int depths[] = {1, 2, 4, 8, 15, 16, 24, 32};
  const int widths[] = {1, 2, 3, 5, 17, 64};
  const int heights[] = {1, 3, 40};
  struct Shape {
    int depth, width, height;
  };
  std::vector<Shape> shapes;
  std::vector<Bytes> contents;
  std::vector<GraphicPicture> pictures;
  for (int d : depths) {
    for (int w : widths) {
      for (int h : heights) {
        // The seed depends on the shape, so no two pictures share their noise.
        pictures.push_back(NoisyPicture(w, h, d, static_cast<std::uint32_t>(d * 1000 + w * 10 + h)));
        shapes.push_back({d, w, h});
        contents.push_back(Entry(pictures.back(), GraphicStorage::Plain));
        // Shape i is stored twice, plain and then LZSS, at entries 2i and 2i+1.
        contents.push_back(Entry(pictures.back(), GraphicStorage::Lzss));
      }
    }
  }
  // All pictures share one archive written with the parameter's key seed and mode.
  GraphicArchive a(contents, GetParam());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const Shape& s = shapes[i];
    for (bool force32 : {false, true}) {
      // Depths 2 and 15 load only with force32, as the refusal table shows.
      if (!force32 && (s.depth == 2 || s.depth == 15)) continue;
      SCOPED_TRACE(::testing::Message() << "depth " << s.depth << " width " << s.width << " height " << s.height
                                      << (force32 ? " force32" : ""));
      DirectBmp plain, packed;
      const int e = static_cast<int>(2 * i);
      ASSERT_TRUE(LoadGraphic(a.Archive(), {0, e}, plain, force32, false));
      ASSERT_TRUE(LoadGraphic(a.Archive(), {0, e + 1}, packed, force32, false));
      // Equal strides let the rows be compared at the same offsets in both bitmaps.
      ASSERT_EQ(plain.Stride(), packed.Stride());
      ASSERT_EQ(plain.Height(), s.height);
      ASSERT_EQ(packed.Height(), s.height);
      // The compared length is the pixels' own bytes at the loaded depth, so five 24-bit pixels
      // compare 15 bytes when kept and 20 when converted.
      const auto used = static_cast<std::size_t>(skin::GraphicRowBytes(s.width, force32 ? 32 : s.depth));
      for (int y = 0; y < s.height; ++y) {
        ASSERT_TRUE(std::equal(plain.Row(y), plain.Row(y) + used, packed.Row(y))) << "row " << y;
      }
    }
  }
}

// Mode 0 runs with seed 0; modes 1 to 3 each run with a nonzero seed.
INSTANTIATE_TEST_SUITE_P(Modes, CompressedEqualsPlain,
                         ::testing::Values(Crypt{0, 0}, Crypt{123456, 1}, Crypt{123456, 2}, Crypt{987, 3}),
                         [](const auto& info) { return "mode" + std::to_string(info.param.mode); });

// ---------------------------------------------------------------------------------------------
// Plain rows with a stride other than the padded one: pixels come from the start of each row.

struct StrideCase {
  const char* name;
  int depth, width;
  std::int32_t stride;
};

void PrintTo(const StrideCase& c, std::ostream* os) { *os << c.name; }

class PlainStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(PlainStride, ReadsThePixelsOfEachRow) {
  const StrideCase& c = GetParam();
  const GraphicPicture padded = NoisyPicture(c.width, 5, c.depth, 99);
  GraphicPicture odd = padded;
  odd.stride = c.stride;
  // Every byte starts as 0xEE filler, then each row's real pixel bytes go to the start of its
  // c.stride bytes, so any read of the filler would show.
  odd.rows.assign(static_cast<std::size_t>(c.stride) * 5, 0xEE);
  const auto rowBytes = skin::GraphicRowBytes(c.width, c.depth);
  for (int y = 0; y < 5; ++y) {
    std::copy_n(padded.rows.begin() + y * padded.stride, rowBytes, odd.rows.begin() + y * c.stride);
  }
  // Entry 0, with the padded stride, is the reference that entry 1, with the odd stride, must
  // match.
  GraphicArchive a({Entry(padded, GraphicStorage::Plain), Entry(odd, GraphicStorage::Plain)});
  for (bool force32 : {false, true}) {
    DirectBmp want, got;
    ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, want, force32, false));
    ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 1}, got, force32, false));
    const auto used = static_cast<std::size_t>(skin::GraphicRowBytes(c.width, force32 ? 32 : c.depth));
    for (int y = 0; y < 5; ++y) EXPECT_TRUE(std::equal(want.Row(y), want.Row(y) + used, got.Row(y))) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Strides, PlainStride,
                         ::testing::Values(StrideCase{"Unpadded24", 24, 5, 15}, StrideCase{"Wide24", 24, 5, 40},
                                           StrideCase{"Unpadded8", 8, 3, 3}, StrideCase{"Wide1", 1, 9, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST(Palette, Of300EntriesKeeps256AndSkipsTheRest) {
  GraphicPicture p = MakeGraphicPicture(4, 2, 8);
  // Entries 0 to 255 are greys; the 44 after them hold a colour that must never appear in the
  // output.
  for (std::uint32_t i = 0; i < 300; ++i) p.palette.push_back(i < 256 ? i * 0x010101u : 0xFEDCBAu);
  const Bytes indices{0, 255, 1, 128};
  for (int y = 0; y < 2; ++y) std::copy(indices.begin(), indices.end(), p.rows.begin() + y * p.stride);
  for (GraphicStorage storage : {GraphicStorage::Plain, GraphicStorage::Lzss}) {
    SCOPED_TRACE(StorageName(storage));
    const Bytes content = Entry(p, storage);
    if (storage == GraphicStorage::Plain) {
      // A plain entry holds the 32-byte header, all 300 four-byte palette entries (1200 bytes) and
      // the rows, so the extra entries are really stored.
      ASSERT_EQ(content.size(), 32 + 1200 + p.rows.size());
    }
    GraphicArchive a({content});
    DirectBmp kept, wide;
    ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, kept, false, false));
    // Byte 1 of each kept entry is the green of grey i, so the first 256 entries arrive in order.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(kept.Palette()[4 * i + 1], i) << "entry " << i;
    for (int y = 0; y < 2; ++y) EXPECT_TRUE(std::equal(indices.begin(), indices.end(), kept.Row(y)));
    ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, wide, true, false));
    // Pixel (1,1) is index 255 and (3,0) is index 128, both taken from the first 256 entries.
    EXPECT_EQ(PixelAt(wide, 1, 1), (Bgra{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(wide, 3, 0), (Bgra{128, 128, 128, 255}));
  }
}

TEST(HeaderOnly, FillsTheHeaderAndLeavesTheTargetAlone) {
  GraphicPicture p = NoisyPicture(7, 3, 24, 5);
  Bytes good = Entry(p, GraphicStorage::Lzss);
  for (std::size_t i = 13; i < 32; ++i) good[i] = static_cast<std::uint8_t>(0xC0 + i);  // bytes the loader skips
  // The header values are ones a full load would reject, yet a header-only load still returns true
  // and copies the bytes.
  const auto junkHeader = MakeGraphicHeader(99, 0xFFFF, -1, 0xFFFF, 0xFFFF, 200);
  const Bytes junk(junkHeader.begin(), junkHeader.end());
  GraphicArchive a({good, junk});
  for (int e : {0, 1}) {
    SCOPED_TRACE(e);
    DirectBmp target;
    FillMarker(target);
    GraphicHeaderBytes header{};
    ASSERT_TRUE(LoadGraphic(a.Archive(), {0, e}, target, true, true, &header));
    const Bytes& content = e == 0 ? good : junk;
    // The header comes back as the entry's first 32 bytes unchanged, including bytes 13 to 31 that
    // the loader skips.
    EXPECT_TRUE(std::equal(header.begin(), header.end(), content.begin()));
    EXPECT_TRUE(UntouchedOrEmpty(target));
    // Width 2 means the marker was left in place rather than cleared.
    EXPECT_EQ(target.Width(), 2);
  }
  // A full load hands back the same 32 bytes.
  DirectBmp target;
  GraphicHeaderBytes header{};
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, target, true, false, &header));
  EXPECT_TRUE(std::equal(header.begin(), header.end(), good.begin()));
  const skin::GraphicHeader h = skin::ParseGraphicHeader(header);
  EXPECT_EQ(h.depth, 24);
  EXPECT_EQ(h.width, 7);
  EXPECT_EQ(h.height, 3);
  // Seven 24-bit pixels need 21 bytes, padded to the next multiple of four, 24; kind 1 is the LZSS
  // storage this entry was built with.
  EXPECT_EQ(h.stride, 24);
  EXPECT_EQ(h.kind, 1);
}

TEST(HeaderOnly, ShortEntryFailsBeforeTouchingAnything) {
  // 31 bytes is one short of the 32-byte header.
  GraphicArchive a({Bytes(31, 0)});
  DirectBmp target;
  FillMarker(target);
  GraphicHeaderBytes header;
  // Filled with 0x11 so any write to the header would show.
  header.fill(0x11);
  for (bool headerOnly : {true, false}) {
    EXPECT_FALSE(LoadGraphic(a.Archive(), {0, 0}, target, true, headerOnly, &header));
    EXPECT_EQ(target.Width(), 2);
    EXPECT_TRUE(UntouchedOrEmpty(target));
    EXPECT_TRUE(std::all_of(header.begin(), header.end(), [](std::uint8_t b) { return b == 0x11; }));
  }
}

TEST(LoadGraphicRefs, BadEntryReferencesFail) {
  GraphicArchive a({Entry(NoisyPicture(2, 2, 8, 1), GraphicStorage::Plain)});
  DirectBmp target;
  // Only type 0 with entry 0 exists, so these point past the end or below zero.
  for (EntryRef ref : {EntryRef{0, 1}, EntryRef{1, 0}, EntryRef{-1, 0}, EntryRef{0, -1}}) {
    EXPECT_FALSE(LoadGraphic(a.Archive(), ref, target, true, false));
    EXPECT_FALSE(LoadGraphic(a.Archive(), ref, target, true, true));
  }
  // After CloseArchive the same reference must fail instead of reading the closed archive.
  CloseArchive(a.Archive());
  EXPECT_FALSE(LoadGraphic(a.Archive(), {0, 0}, target, true, false));
}

// ---------------------------------------------------------------------------------------------
// Entries whose header or data cannot be right are refused.

Bytes With(std::array<std::uint8_t, 32> header, const Bytes& rest) {
  Bytes b(header.size() + rest.size());
  // std::copy returns the end of the header, so the rest is written right after it.
  std::copy(rest.begin(), rest.end(), std::copy(header.begin(), header.end(), b.begin()));
  return b;
}

// The LZSS data is preceded by its 4-byte length; StoreU32 writes it low byte first, as the
// hand-made {5, 0, 0, 0, ...} body below relies on.
Bytes Packed(const Bytes& rows) {
  const Bytes data = LzssEncode(rows.data(), rows.size());
  Bytes b(4 + data.size());
  StoreU32(b.data(), static_cast<std::uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), b.begin() + 4);
  return b;
}

struct RefusalCase {
  const char* name;
  bool force32;
  // A function, so each instance builds its bytes afresh.
  std::function<Bytes()> content;
};

// MakeGraphicHeader takes depth, palette entries, stride, width, height and storage kind, as the
// case names bear out. PackedRowsShort declares three rows of stride 4, so 12 bytes, and packs 11;
// PackedRowsLong packs 13. StrideShorterThanRow has five 24-bit pixels needing 15 bytes in a
// 12-byte stride. OverBitmapLimit declares 65535 rows of 262140 bytes.
const RefusalCase kRefusals[] = {
    {"Kind2", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 1, 2), Bytes(4)); }},
    {"Kind4", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 1, 4), Bytes(4)); }},
    {"Kind255", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 1, 255), Bytes(4)); }},
    {"Depth0", true, [] { return With(MakeGraphicHeader(0, 0, 4, 4, 1, 0), Bytes(4)); }},
    {"Depth3", true, [] { return With(MakeGraphicHeader(3, 0, 4, 4, 1, 0), Bytes(4)); }},
    {"Depth64", true, [] { return With(MakeGraphicHeader(64, 0, 32, 4, 1, 0), Bytes(32)); }},
    {"Depth2Kept", false, [] { return Entry(NoisyPicture(4, 2, 2, 1), GraphicStorage::Plain); }},
    {"Depth15Kept", false, [] { return Entry(NoisyPicture(4, 2, 15, 1), GraphicStorage::Plain); }},
    {"NegativeStride", true, [] { return With(MakeGraphicHeader(8, 0, -4, 4, 1, 0), Bytes(64)); }},
    {"StrideShorterThanRow", true, [] { return With(MakeGraphicHeader(24, 0, 12, 5, 2, 0), Bytes(64)); }},
    {"RowsBeyondContent", true, [] {
       Bytes b = Entry(NoisyPicture(5, 3, 24, 1), GraphicStorage::Plain);
       // Dropping the last byte leaves the final row one byte short.
       b.pop_back();
       return b;
     }},
    {"PaletteBeyondContent", true, [] { return With(MakeGraphicHeader(8, 300, 4, 4, 1, 0), Bytes(400)); }},
    {"LargePictureTinyEntry", true, [] { return With(MakeGraphicHeader(8, 0, 8000, 8000, 8000, 0), Bytes(100)); }},
    {"OverBitmapLimit", true, [] { return With(MakeGraphicHeader(32, 0, 262140, 65535, 65535, 1), Packed(Bytes(64))); }},
    {"PackedLengthMissing", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 1, 1), Bytes{1, 0}); }},
    {"PackedLengthBeyondContent", true, [] {
       Bytes b = With(MakeGraphicHeader(8, 0, 4, 4, 2, 1), Packed(Bytes(8, 3)));
       // Byte 32 is the low byte of the packed length right after the header; adding one claims a
       // byte the entry does not have.
       b[32] = static_cast<std::uint8_t>(b[32] + 1);
       return b;
     }},
    {"PackedRowsShort", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 3, 1), Packed(Bytes(11, 3))); }},
    {"PackedRowsLong", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 3, 1), Packed(Bytes(13, 3))); }},
    {"PackedRowsNone", true, [] { return With(MakeGraphicHeader(8, 0, 4, 4, 3, 1), Bytes{0, 0, 0, 0}); }},
    // Expanding straight into the bitmap needs its row layout.
    {"PackedKeptUnpaddedStride", false, [] { return With(MakeGraphicHeader(24, 0, 15, 5, 2, 1), Packed(Bytes(30, 1))); }},
    {"PackedConvertingWideStride", true, [] { return With(MakeGraphicHeader(8, 0, 20, 4, 2, 1), Packed(Bytes(40, 1))); }},
    {"PackedSizeBeyondExpansion", true, [] {
       // 1000 rows cannot come out of 5 bytes of codec data.
       return With(MakeGraphicHeader(8, 0, 4, 4, 1000, 1), Bytes{5, 0, 0, 0, 0x00, 0x00, 0x0F, 0x00, 0x0F});
     }},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, FailsWithoutAHalfFilledTarget) {
  const RefusalCase& c = GetParam();
  // Refused entries also go through decryption, so a refusal must hold with encryption on.
  GraphicArchive a({c.content()}, Crypt{4242, 2});
  DirectBmp target;
  FillMarker(target);
  EXPECT_FALSE(LoadGraphic(a.Archive(), {0, 0}, target, c.force32, false));
  EXPECT_TRUE(UntouchedOrEmpty(target));
}

INSTANTIATE_TEST_SUITE_P(Entries, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// JPEG

// Smooth colour with a few hard edges, like a photo-ish skin background.
GraphicPicture JpegSource(int width, int height, int depth) {
  GraphicPicture p = MakeGraphicPicture(width, height, depth);
  const int bpp = depth / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = p.rows.data() + y * p.stride + x * bpp;
      // The disc centred in the picture has a radius of about height/3; for 96x64 that is about 21
      // pixels.
      const bool disc = (x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) < height * height / 9;
      px[0] = static_cast<std::uint8_t>(disc ? 40 : 255 * x / width);
      px[1] = static_cast<std::uint8_t>(disc ? 200 : 255 * y / height);
      px[2] = static_cast<std::uint8_t>(disc ? 90 : 128);
      if (bpp == 4) px[3] = 17;  // dropped by the encoder
    }
  }
  return p;
}

TEST(Jpeg, DecodesInto24And32BitWithOpaqueAlpha) {
  const GraphicPicture src = JpegSource(96, 64, 24);
  const Bytes entry = BuildGraphicEntry(src, GraphicStorage::Jpeg, 95);
  Bytes entry32 = entry;
  entry32[0] = 32;  // a JPEG recorded as 32-bit keeps a 32-bit target
  // Three entries: the 24-bit source, the same picture stored as 32-bit with alpha 17, and the
  // 24-bit data relabelled as 32-bit.
  GraphicArchive a({entry, BuildGraphicEntry(JpegSource(96, 64, 32), GraphicStorage::Jpeg, 95), entry32},
                   Crypt{31337, 2});
  DirectBmp rgb, rgba, fromAlpha, as32;
  // rgb keeps 24 bits, rgba is forced to 32, fromAlpha forces the 32-bit source, and as32 keeps
  // the relabelled 32-bit depth.
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, rgb, false, false));
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, rgba, true, false));
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 1}, fromAlpha, true, false));
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 2}, as32, false, false));
  ASSERT_EQ(rgb.Depth(), 24);
  ASSERT_EQ(rgba.Depth(), 32);
  ASSERT_EQ(as32.Depth(), 32);
  ASSERT_EQ(rgb.Width(), 96);
  ASSERT_EQ(rgb.Height(), 64);
  long totalError = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      const Bgra p = PixelAt(rgba, x, y);
      ASSERT_EQ(p[3], 255) << x << "," << y;
      // The 32-bit source and the relabelled entry decode to exactly the same pixels, so the
      // source's alpha 17 leaves no trace.
      ASSERT_EQ(PixelAt(fromAlpha, x, y), p) << x << "," << y;
      ASSERT_EQ(PixelAt(as32, x, y), p) << x << "," << y;
      for (int c = 0; c < 3; ++c) {
        // The 24-bit row holds, in order, the same three bytes as the first three of the 32-bit
        // pixel.
        ASSERT_EQ(rgb.Row(y)[3 * x + c], p[static_cast<std::size_t>(c)]);
        const int d = std::abs(p[static_cast<std::size_t>(c)] - src.rows[static_cast<std::size_t>(y * src.stride + 3 * x + c)]);
        totalError += d;
      }
    }
  }
  // About 2 from quality 95; under 4 from an encoder that keeps a quality of its
  // own (75); a decoding fault gives far more.
  EXPECT_LT(totalError / (96.0 * 64 * 3), 4.0);
  // Inside the disc, away from its edge (where chroma subsampling smears colour).
  const Bgra centre = PixelAt(rgba, 48, 32);
  // Pixel (48,32) is the centre of the disc, well inside its roughly 21-pixel radius, so its
  // colour should stay near (40, 200, 90).
  EXPECT_NEAR(centre[0], 40, 4);
  EXPECT_NEAR(centre[1], 200, 4);
  EXPECT_NEAR(centre[2], 90, 4);
}

struct BrokenJpegCase {
  const char* name;
  bool force32;
  // Changes a good entry in place; the first 32 bytes are the header and the JPEG file follows.
  std::function<void(Bytes&)> damage;  // on a good entry
};

// Damage to the JPEG data covers truncation, a missing or early end marker and noise.
// WiderThanHeader and TallerThanHeader make the header's size disagree with the file's, and
// IndexedTargetDepth sets depth byte 0 to 8, which without force32 is refused (the force32 case
// loads further down).
const BrokenJpegCase kBrokenJpegs[] = {
    {"TruncatedHalf", true, [](Bytes& b) { b.resize(32 + (b.size() - 32) / 2); }},
    {"NoEndMarker", true, [](Bytes& b) { b.resize(b.size() - 2); }},
    {"OnlyStartMarker", true, [](Bytes& b) { b.resize(34); }},
    {"NoData", true, [](Bytes& b) { b.resize(32); }},
    {"NotAJpeg", true, [](Bytes& b) {
       const Bytes noise = Noise(b.size() - 32, 3);
       std::copy(noise.begin(), noise.end(), b.begin() + 32);
     }},
    {"EndMarkerInsideTheScan", true, [](Bytes& b) {
       const std::size_t at = b.size() * 7 / 10;
       // An end marker written at 70 percent of the entry falls inside the entropy-coded scan.
       b[at] = 0xFF;
       b[at + 1] = 0xD9;
     }},
    {"WiderThanHeader", true, [](Bytes& b) { b[8] = static_cast<std::uint8_t>(b[8] - 1); }},
    {"TallerThanHeader", false, [](Bytes& b) { b[10] = static_cast<std::uint8_t>(b[10] + 1); }},
    {"IndexedTargetDepth", false, [](Bytes& b) { b[0] = 8; }},
};

void PrintTo(const BrokenJpegCase& c, std::ostream* os) { *os << c.name; }

class BrokenJpeg : public ::testing::TestWithParam<BrokenJpegCase> {};

TEST_P(BrokenJpeg, ReturnsFalse) {
  Bytes entry = BuildGraphicEntry(JpegSource(96, 64, 24), GraphicStorage::Jpeg, 90);
  GetParam().damage(entry);
  GraphicArchive a({entry});
  DirectBmp target;
  FillMarker(target);
  EXPECT_FALSE(LoadGraphic(a.Archive(), {0, 0}, target, GetParam().force32, false));
  // A header-only read of the same entry must still succeed after the failed decode.
  EXPECT_TRUE(UntouchedOrEmpty(target));
  // The archive is still usable afterwards.
  EXPECT_TRUE(LoadGraphic(a.Archive(), {0, 0}, target, true, true));
}

INSTANTIATE_TEST_SUITE_P(Entries, BrokenJpeg, ::testing::ValuesIn(kBrokenJpegs),
                         [](const auto& info) { return std::string(info.param.name); });

// The marker walk that stands in for a decoder's warnings.
struct MarkerCase {
  const char* name;
  Bytes file;
  // What JpegMarkersWhole is expected to return for the file.
  bool whole;
};

// Start, a one-component frame, a scan with stuffing, a restart and fill
// bytes in its data, the end.
const Bytes kSmallJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00,
                          0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0xFF, 0x00, 0x34, 0xFF,
                          0xD0, 0x56, 0xFF, 0xFF, 0xD9};

// A progressive grey JPEG of all-zero coefficients (mid grey): a first scan of
// the DC terms and one for each of `bands` AC bands, each a single end-of-band
// run over every block. A few bytes make a whole pass over the picture.
Bytes ProgressiveGreyJpeg(int width, int height, int bands) {
  Bytes out = {0xFF, 0xD8};
  // Writes 0xFF, the marker and a big-endian length that counts its own two bytes plus the body,
  // then the body.
  auto segment = [&out](std::uint8_t marker, std::initializer_list<std::uint8_t> body) {
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), body);
  };
  // The quantisation table segment is one 8-bit table with id 0, the leading zero byte, followed
  // by 64 entries of 1; its length is 0x43=67.
  Bytes quant(65, 1);
  quant[0] = 0;
  out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43});
  out.insert(out.end(), quant.begin(), quant.end());
  // Width and height go in as one byte after a zero high byte, so only sizes up to 255 come out
  // right.
  const auto w = static_cast<std::uint8_t>(width), h = static_cast<std::uint8_t>(height);
  // Progressive frame: 8-bit samples, the height and width, and one component, id 1, sampled 1x1
  // and using quantisation table 0.
  segment(0xC2, {8, 0, h, 0, w, 1, 1, 0x11, 0});
  // DC: one symbol (no difference), code "0". AC: the runs EOB0..EOB14 with
  // four-bit codes 0000..1110.
  segment(0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
  segment(0xC4, {0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
                 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0});
  // The number of 8x8 blocks, rounded up: 16x16 gives 4 and 40x24 gives 5*3=15.
  const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
  std::uint32_t bits = 0;
  int count = 0;
  // Appends the low n bits of value, most significant first, and emits a byte every eight bits.
  auto put = [&](std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      bits = (bits << 1) | ((value >> i) & 1);
      if (++count == 8) {
        out.push_back(static_cast<std::uint8_t>(bits));
        // A 0xFF data byte is followed by a stuffed 0, so the decoder does not take it for a
        // marker.
        if (bits == 0xFF) out.push_back(0);
        bits = 0;
        count = 0;
      }
    }
  };
  auto flush = [&] {
    while (count != 0) put(1, 1);
  };
  // The first scan holds only the DC terms (band 0 to 0) for component 1, using tables 0.
  segment(0xDA, {1, 1, 0x00, 0, 0, 0});
  // Every block's DC difference is the one-bit code 0, meaning no change.
  for (int i = 0; i < blocks; ++i) put(0, 1);
  flush();
  for (int k = 1; k <= bands; ++k) {
    // Each AC scan covers the single band k, start and end both k.
    segment(0xDA, {1, 1, 0x00, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k), 0});
    for (int left = blocks; left > 0;) {
      // One end-of-band symbol covers at most 32767 blocks, so longer runs are split.
      const int run = std::min(left, 32767);
      const int r = std::bit_width(static_cast<unsigned>(run)) - 1;
      put(static_cast<std::uint32_t>(r), 4);
      // A run is coded as EOBr with r = bit_width(run) - 1, followed by r bits of run - 2^r: 15
      // blocks give r=3, code 0011, then 111 for 7.
      put(static_cast<std::uint32_t>(run - (1 << r)), r);
      left -= run;
    }
    flush();
  }
  // The end-of-image marker closes the file after the last scan.
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

Bytes Changed(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> with) {
  // Overwrites bytes from position `at` in a copy of the file.
  std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// A file from ProgressiveGreyJpeg has one DC scan plus one scan per band, so kJpegMaxScans-1 bands
// make exactly kJpegMaxScans scans and are accepted, while one more band goes over the limit.
const MarkerCase kMarkerCases[] = {
    {"Whole", kSmallJpeg, true},
    {"SecondScanAfterATable", [] {
       Bytes b = Cut(kSmallJpeg, kSmallJpeg.size() - 2);
       for (std::uint8_t x : {0xFF, 0xC4, 0x00, 0x03, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,
                              0x77, 0xFF, 0xD9})
         b.push_back(x);
       return b;
     }(), true},
    {"ScansUpToTheLimit", ProgressiveGreyJpeg(16, 16, skin::kJpegMaxScans - 1), true},
    {"OneScanTooMany", ProgressiveGreyJpeg(16, 16, skin::kJpegMaxScans), false},
    {"Empty", {}, false},
    {"OnlyTheStart", Cut(kSmallJpeg, 2), false},
    {"NoStart", Changed(kSmallJpeg, 1, {0xD9}), false},
    {"NoEnd", Cut(kSmallJpeg, kSmallJpeg.size() - 2), false},
    {"CutInTheScan", Cut(kSmallJpeg, 28), false},
    {"CutInASegment", Cut(kSmallJpeg, 10), false},
    {"EndInsideTheScan", Changed(kSmallJpeg, 25, {0xFF, 0xD9}), false},
    {"BytesAfterTheEnd", [] {
       Bytes b = kSmallJpeg;
       // A single byte after the end marker is enough to make the file not whole.
       b.push_back(0);
       return b;
     }(), false},
    {"SegmentLongerThanTheFile", Changed(kSmallJpeg, 4, {0x7F, 0xFF}), false},
    {"SegmentLengthBelowTwo", Changed(kSmallJpeg, 4, {0x00, 0x01}), false},
    {"ScanBeforeAnyFrame", Changed(kSmallJpeg, 3, {0xC4}), false},
    {"NoScan", [] {
       // The start marker (2 bytes) and the frame segment (2 marker bytes plus length 11) make the
       // first 15 bytes, so the file ends straight after the frame with no scan.
       Bytes b = Cut(kSmallJpeg, 15);
       b.push_back(0xFF);
       b.push_back(0xD9);
       return b;
     }(), false},
    {"NoMarkerWhereASegmentEnds", Changed(kSmallJpeg, 15, {0x00}), false},
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class JpegMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(JpegMarkers, Walk) { EXPECT_EQ(skin::JpegMarkersWhole(GetParam().file), GetParam().whole); }

INSTANTIATE_TEST_SUITE_P(Files, JpegMarkers, ::testing::ValuesIn(kMarkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegMarkersOfTheWriter, AnEncodedPictureIsWholeAndEachDamageIsSeen) {
  const Bytes entry = BuildGraphicEntry(JpegSource(96, 64, 24), GraphicStorage::Jpeg, 90);
  // Skips the 32-byte entry header; the rest is the encoder's JPEG file.
  const std::span<const std::uint8_t> file(entry.begin() + 32, entry.end());
  EXPECT_TRUE(skin::JpegMarkersWhole(file));
  // What the picture tests damage short of the header.
  for (const BrokenJpegCase& c : kBrokenJpegs) {
    Bytes damaged = entry;
    c.damage(damaged);
    // Only damage that leaves the 32-byte header as it was is walked; the header-size and depth
    // cases need the loader to be noticed.
    if (damaged.size() >= 32 && std::equal(damaged.begin(), damaged.begin() + 32, entry.begin())) {
      EXPECT_FALSE(skin::JpegMarkersWhole(std::span<const std::uint8_t>(damaged).subspan(32))) << c.name;
    }
  }
}

TEST(Jpeg, ScansBeyondTheLimitAreRefused) {
  const Bytes header = BuildGraphicEntry(JpegSource(40, 24, 24), GraphicStorage::Jpeg, 90);
  // Keeps a real 40x24 header and swaps in a generated progressive file of the same size.
  auto entry = [&header](int bands) {
    Bytes e(header.begin(), header.begin() + 32);
    const Bytes file = ProgressiveGreyJpeg(40, 24, bands);
    e.insert(e.end(), file.begin(), file.end());
    return e;
  };
  GraphicArchive a({entry(skin::kJpegMaxScans - 1), entry(skin::kJpegMaxScans)});
  DirectBmp picture;
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, picture, true, false));
  // All-zero coefficients decode to mid grey 128 at both corners, with full alpha.
  EXPECT_EQ(PixelAt(picture, 0, 0), (Bgra{128, 128, 128, 255}));
  EXPECT_EQ(PixelAt(picture, 39, 23), (Bgra{128, 128, 128, 255}));
  DirectBmp refused;
  FillMarker(refused);
  EXPECT_FALSE(LoadGraphic(a.Archive(), {0, 1}, refused, true, false));
  EXPECT_TRUE(UntouchedOrEmpty(refused));
}

TEST(Jpeg, IndexedDepthLoadsWithForce32) {
  Bytes entry = BuildGraphicEntry(JpegSource(16, 16, 24), GraphicStorage::Jpeg, 90);
  // Byte 0 is the depth, set here to an indexed depth over JPEG data; with force32 the load still
  // gives an opaque 32-bit picture.
  entry[0] = 8;
  GraphicArchive a({entry});
  DirectBmp target;
  ASSERT_TRUE(LoadGraphic(a.Archive(), {0, 0}, target, true, false));
  EXPECT_EQ(target.Depth(), 32);
  EXPECT_EQ(PixelAt(target, 15, 15)[3], 255);
}

}  // namespace
}  // namespace vistello::testing
