/*
 * Checks DirectBmp and the free functions that draw into it. Allocate lays out rows and a default
 * palette for format codes 1 to 7, and refuses anything else. Attach views the rows of a
 * ScanLinePicture, either through its own row table or one lent by UseRowTable, and Release and
 * moves empty the bitmap. CopyRect, BlendRect, FillAlpha and ClearTransparent convert pixels, clip
 * to both bitmaps and skip rows that have no memory. Px, SetPx and Filled32 work on 32-bit pixels
 * through Row, and TestPicture's 0xEE fill shows which bytes stayed untouched.
 */
#include "render/DirectBmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "TestPicture.h"

namespace vistello {
namespace {

using test::TestPicture;

// The word is read in the machine's byte order. On a little-endian machine, byte 0 (blue) is the
// low byte, which matches how Bgra packs its value.
uint32_t Px(const DirectBmp& b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, b.Row(y) + 4 * x, 4);
  return v;
}
void SetPx(DirectBmp& b, int x, int y, uint32_t v) { std::memcpy(b.Row(y) + 4 * x, &v, 4); }
// Alpha is widened to uint32_t before the shift by 24, so values of 128 and above never pass
// through a signed int. The other channels stay below 2^24 even after promotion.
constexpr uint32_t Bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return b | (g << 8) | (r << 16) | (uint32_t{a} << 24);
}

// EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a value. A
// refused Allocate therefore fails the test and returns an empty bitmap.
DirectBmp Filled32(int w, int h, uint32_t v) {
  DirectBmp b;
  EXPECT_TRUE(b.Allocate(w, h, DirectBmp::kFormat32));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPx(b, x, y, v);
  return b;
}

// ---- Allocate ------------------------------------------------------------------------------

struct FormatCase {
  int width, height, code;
  // These are the expected layout values for one format code. The stride is the row bytes rounded
  // up to a multiple of 4, and paletteSize is 0 for depths of 15 and above.
  int stride, depth, bytesPerPixel, pixelsPerByte, paletteSize;
  // This is the largest pixel value, 2^depth - 1. For example, depth 15 gives 0x7FFF.
  uint32_t maxPixel;
};

class AllocateTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AllocateTest, FormatFieldsAndRows) {
  const FormatCase& c = GetParam();
  DirectBmp b;
  ASSERT_TRUE(b.Allocate(c.width, c.height, c.code));
  EXPECT_EQ(b.Stride(), c.stride);
  EXPECT_EQ(b.Depth(), c.depth);
  EXPECT_EQ(b.BytesPerPixel(), c.bytesPerPixel);
  EXPECT_EQ(b.PixelsPerByte(), c.pixelsPerByte);
  EXPECT_EQ(b.PaletteSize(), c.paletteSize);
  EXPECT_EQ(b.MaxPixelValue(), c.maxPixel);
  // A mask of 3 means rows are aligned to 4 bytes, which is the rounding seen in the stride column
  // of the cases below.
  EXPECT_EQ(b.RowAlignMask(), 3u);
  EXPECT_EQ(b.Width(), c.width);
  EXPECT_EQ(b.Height(), c.height);
  EXPECT_EQ(b.Bounds(), (Rect{0, 0, c.width, c.height}));
  // After Allocate, the owned row table holds exactly one entry per row.
  EXPECT_EQ(b.RowCapacity(), c.height);
  EXPECT_TRUE(b.OwnsRowTable());
  EXPECT_TRUE(b.HasPixelMemory());
  EXPECT_EQ(b.Source(), nullptr);
  // Rows are laid out top-down in one block, with each row exactly one stride after the previous
  // one.
  for (int y = 1; y < c.height; ++y) EXPECT_EQ(b.Row(y) - b.Row(y - 1), c.stride);
  // Every byte of every row is ours to write (ASan checks).
  for (int y = 0; y < c.height; ++y) std::memset(b.Row(y), 0xAB, static_cast<size_t>(c.stride));
}

// Here are some worked strides. Code 1 at width 33 needs 33 bits, which is 5 bytes, rounded to 8.
// Code 3 at width 5 needs 5 bytes, rounded to 8. Code 6 at width 3 needs 9 bytes, rounded to 12.
// Code 7 at width 5 needs 20 bytes, already a multiple of 4. A width of 0 is accepted with stride
// 0, and a height of 0 with no rows.
INSTANTIATE_TEST_SUITE_P(
    Formats, AllocateTest,
    ::testing::Values(FormatCase{10, 2, 1, 4, 1, 1, 8, 2, 1u},  // 10 bits -> 2 bytes -> 4
                      FormatCase{33, 1, 1, 8, 1, 1, 8, 2, 1u},
                      FormatCase{9, 3, 2, 8, 4, 1, 2, 16, 15u},  // 5 bytes -> 8
                      FormatCase{4, 1, 3, 4, 8, 1, 1, 256, 255u},
                      FormatCase{5, 1, 3, 8, 8, 1, 1, 256, 255u},
                      FormatCase{3, 2, 4, 8, 15, 2, 1, 0, 0x7FFFu},
                      FormatCase{2, 2, 5, 4, 16, 2, 1, 0, 0xFFFFu},
                      FormatCase{3, 1, 6, 12, 24, 3, 1, 0, 0xFFFFFFu},
                      FormatCase{5, 1, 6, 16, 24, 3, 1, 0, 0xFFFFFFu},
                      FormatCase{5, 1, 7, 20, 32, 4, 1, 0, 0xFFFFFFFFu},
                      FormatCase{0, 3, 7, 0, 32, 4, 1, 0, 0xFFFFFFFFu},
                      FormatCase{4, 0, 7, 16, 32, 4, 1, 0, 0xFFFFFFFFu}));

struct BadAllocateCase {
  int width, height, code;
};

class AllocateRefusedTest : public ::testing::TestWithParam<BadAllocateCase> {};

// The bitmap is allocated first, so the test shows that a refused Allocate also gives up the
// earlier memory and layout rather than keeping them.
TEST_P(AllocateRefusedTest, LeavesEmptyBitmap) {
  const BadAllocateCase& c = GetParam();
  DirectBmp b;
  ASSERT_TRUE(b.Allocate(4, 4, DirectBmp::kFormat32));
  EXPECT_FALSE(b.Allocate(c.width, c.height, c.code));
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.Depth(), 0);
  EXPECT_EQ(b.RowCapacity(), 0);
  EXPECT_FALSE(b.HasPixelMemory());
  // Operations on the refused bitmap draw nothing and touch nothing.
  DirectBmp src = Filled32(4, 4, Bgra(1, 2, 3, 255));
  // A destination with no rows takes CopyRect and BlendRect without writing anything.
  CopyRect(b, Rect{0, 0, 4, 4}, src, Rect{0, 0, 4, 4});
  BlendRect(b, Rect{0, 0, 4, 4}, src, 255, false, Rect{0, 0, 4, 4});
  // FillAlpha reports false because the emptied bitmap has depth 0, not 32.
  EXPECT_FALSE(FillAlpha(b, Rect{0, 0, 4, 4}, 9));
}

// Codes 0, 8 and -1 lie outside 1 to 7. Negative sizes are refused. Each of the last three cases
// needs more than INT_MAX bytes of pixels. For example, 65536 × 65536 pixels × 4 bytes is 2^34
// bytes.
INSTANTIATE_TEST_SUITE_P(Refusals, AllocateRefusedTest,
                         ::testing::Values(BadAllocateCase{4, 4, 0}, BadAllocateCase{4, 4, 8},
                                           BadAllocateCase{4, 4, -1}, BadAllocateCase{-1, 4, 7},
                                           BadAllocateCase{4, -1, 7},
                                           // beyond the pixel memory limit
                                           BadAllocateCase{INT_MAX / 4, 2, 7},
                                           BadAllocateCase{INT_MAX, 1, 7},
                                           BadAllocateCase{65536, 65536, 7}));

// A new bitmap has no rows but still counts as owning its (empty) row table. The palette holds 256
// entries of 4 bytes, all zero.
TEST(DirectBmp, NewBitmapIsEmpty) {
  DirectBmp b;
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Depth(), 0);
  EXPECT_TRUE(b.OwnsRowTable());
  EXPECT_EQ(b.RowAlignMask(), 3u);
  EXPECT_FALSE(b.HasPixelMemory());
  // 1024 is the palette's byte size: 256 entries times 4 bytes.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(b.Palette()[i], 0) << i;
}

// The palette is filled with 0x77 before Allocate. Any byte still holding 0x77 afterwards shows
// that Allocate writes only blue, green and red of the first paletteSize entries.
TEST(DirectBmp, DefaultPalettesWriteOnlyColour) {
  struct Case {
    int code;
    std::vector<int> grey;  // expected grey level per entry of the palette size
  };
  std::vector<int> grey4, grey8;
  // The 4-bit ramp steps by 16 from 0 to 224 and then ends at 255, giving 16 entries.
  for (int i = 0; i < 15; ++i) grey4.push_back(16 * i);
  grey4.push_back(255);
  for (int i = 0; i < 256; ++i) grey8.push_back(i);
  const Case cases[] = {{1, {0, 255}}, {2, grey4}, {3, grey8}};
  for (const Case& c : cases) {
    DirectBmp b;
    std::memset(b.Palette(), 0x77, 1024);
    ASSERT_TRUE(b.Allocate(3, 3, c.code));
    for (size_t i = 0; i < c.grey.size(); ++i) {
      const uint8_t* e = b.Palette() + 4 * i;
      EXPECT_EQ(e[0], c.grey[i]) << c.code << " entry " << i;
      EXPECT_EQ(e[1], c.grey[i]);
      EXPECT_EQ(e[2], c.grey[i]);
      EXPECT_EQ(e[3], 0x77) << "alpha kept";
    }
    for (size_t i = 4 * c.grey.size(); i < 1024; ++i) EXPECT_EQ(b.Palette()[i], 0x77) << i;
  }
  // A 24-bit format has no palette, so none of the 0x55 bytes may change.
  DirectBmp b;
  std::memset(b.Palette(), 0x55, 1024);
  ASSERT_TRUE(b.Allocate(3, 3, DirectBmp::kFormat24));
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(b.Palette()[i], 0x55) << i;
}

// ---- Attach / Release ----------------------------------------------------------------------

TEST(Attach, ViewsRowsOfTopDownAndBottomUpPictures) {
  for (bool bottomUp : {false, true}) {
    TestPicture pic(3, 4, DirectBmp::kFormat32, 16, bottomUp);  // 12 bytes of pixels + 4 padding
    DirectBmp b;
    // The bitmap owns 8-bit memory before the call, so the test also shows that Attach gives up
    // that memory and takes the picture's format.
    ASSERT_TRUE(b.Allocate(8, 8, DirectBmp::kFormat8));
    // first and last are inclusive row indices, so 0 to 3 covers all four rows.
    ASSERT_TRUE(b.Attach(pic, 0, 3));
    EXPECT_FALSE(b.HasPixelMemory());
    EXPECT_EQ(b.Source(), &pic);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 4);
    EXPECT_EQ(b.Depth(), 32);
    EXPECT_EQ(b.Stride(), 12);  // computed for own memory, not the picture's row distance
    EXPECT_EQ(b.RowCapacity(), 4);
    // Row(y) points at the picture's own line. For a bottom-up picture, row 0 is therefore the
    // last line in memory.
    for (int y = 0; y < 4; ++y) EXPECT_EQ(b.Row(y), pic.ScanLine(y));

    DirectBmp src = Filled32(3, 4, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x) SetPx(src, x, y, Bgra(uint8_t(x), uint8_t(y), 9, 255));
    // With source alpha 255 and opacity 255 the blend replaces the pixel, so blue becomes x and
    // green becomes y in the picture's memory.
    BlendRect(b, b.Bounds(), src, 255, false, src.Bounds());
    for (int y = 0; y < 4; ++y) {
      // This line recomputes where row y sits in memory, in the same way TestPicture::ScanLine
      // does.
      const int line = bottomUp ? 3 - y : y;
      const uint8_t* mem = pic.Memory().data() + line * 16;
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(mem[4 * x], x);
        EXPECT_EQ(mem[4 * x + 1], y);
      }
      for (int pad = 12; pad < 16; ++pad) EXPECT_EQ(mem[pad], 0xEE) << "padding untouched";
    }
  }
}

// Each case sets which rows receive pointers. The range is clamped to 0 through height - 1, and a
// last row below the first sets no rows, yet Attach still succeeds.
TEST(Attach, RowRangeIsClampedAndUnsetRowsAreSkipped) {
  struct Case {
    int first, last;
    std::vector<bool> set;
  };
  const Case cases[] = {
      {0, 3, {true, true, true, true}},
      {-3, 100, {true, true, true, true}},
      {1, 2, {false, true, true, false}},
      {3, 1, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    TestPicture pic(2, 4, DirectBmp::kFormat32, 8, false);
    DirectBmp b;
    ASSERT_TRUE(b.Attach(pic, c.first, c.last));
    DirectBmp src = Filled32(2, 4, Bgra(1, 2, 3, 4));
    // Every drawing call must skip rows whose pointer is null. In the set rows, the copy writes
    // alpha 4 and FillAlpha raises it to 200. ClearTransparent at threshold 255 then zeroes every
    // pixel with alpha up to 255, which is all of them, so only set rows become 0.
    CopyRect(b, b.Bounds(), src, src.Bounds());
    ASSERT_TRUE(FillAlpha(b, b.Bounds(), 200));
    ClearTransparent(b, b.Bounds(), 255);
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(b.Row(y) != nullptr, c.set[y]) << c.first << ".." << c.last << " row " << y;
      // Rows that were never set keep the picture's 0xEE fill.
      const uint8_t want = c.set[y] ? 0 : 0xEE;
      for (int i = 0; i < 8; ++i) EXPECT_EQ(pic.Memory()[y * 8 + i], want);
    }
  }
}

TEST(Attach, RefusesPictureWithoutValidFormat) {
  // 0 and 8 lie outside format codes 1 to 7, and -2 is negative.
  for (int format : {0, 8, -2}) {
    TestPicture pic(2, 2, format, 8, false);
    DirectBmp b;
    ASSERT_TRUE(b.Allocate(3, 3, DirectBmp::kFormat32));
    EXPECT_FALSE(b.Attach(pic, 0, 1));
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Depth(), 0);
    EXPECT_EQ(b.Source(), nullptr);
    // The earlier allocation is dropped along with its rows, so a refused Attach leaves nothing
    // that could point into the freed memory.
    EXPECT_EQ(b.RowCapacity(), 0) << "no row table into freed memory is kept";
    EXPECT_FALSE(b.HasPixelMemory());
  }
  // A picture with a negative width is refused even when its format is valid.
  TestPicture negative(-1, 2, DirectBmp::kFormat32, 8, false);
  DirectBmp b;
  EXPECT_FALSE(b.Attach(negative, 0, 1));
}

TEST(Attach, LentRowTableIsFilledAndNeverFreed) {
  uint8_t* table[4] = {};
  DirectBmp b;
  // The caller's array of four pointers becomes the row table. The bitmap fills it but does not
  // own it.
  b.UseRowTable(table, 4);
  EXPECT_FALSE(b.OwnsRowTable());

  TestPicture fits(2, 4, DirectBmp::kFormat32, 8, true);
  ASSERT_TRUE(b.Attach(fits, 0, 3));
  for (int y = 0; y < 4; ++y) EXPECT_EQ(table[y], fits.ScanLine(y));
  EXPECT_EQ(b.RowCapacity(), 4);

  // A shorter picture uses fewer entries, and Attach sets the leftover entries to null.
  TestPicture shorter(2, 2, DirectBmp::kFormat32, 8, false);
  ASSERT_TRUE(b.Attach(shorter, 0, 1));
  EXPECT_EQ(table[0], shorter.ScanLine(0));
  EXPECT_EQ(table[2], nullptr) << "no row of the earlier picture is left behind";

  // Five rows do not fit a lent table of four. The table cannot grow, so Attach refuses and leaves
  // an empty bitmap that still uses the lent table.
  TestPicture tooTall(2, 5, DirectBmp::kFormat32, 8, false);
  EXPECT_FALSE(b.Attach(tooTall, 0, 4));
  EXPECT_EQ(b.Height(), 0);
  EXPECT_FALSE(b.OwnsRowTable());

  b.Release();  // must not free the lent table (ASan would report it)
  EXPECT_FALSE(b.OwnsRowTable());
  // Release keeps a lent table's capacity. An owned table ends with capacity 0 after Release, as
  // the next test shows.
  EXPECT_EQ(b.RowCapacity(), 4);
  ASSERT_TRUE(b.Attach(fits, 0, 3));

  // Allocate takes a table of its own and gives the lent one back untouched.
  ASSERT_TRUE(b.Allocate(2, 2, DirectBmp::kFormat32));
  EXPECT_TRUE(b.OwnsRowTable());
  EXPECT_EQ(table[0], fits.ScanLine(0));
}

// Release forgets the picture without writing to it. Blending afterwards changes no picture byte,
// and ScanLine still reads 0xEE.
TEST(Release, EmptiesBitmapButKeepsPicture) {
  TestPicture pic(2, 2, DirectBmp::kFormat32, 8, false);
  DirectBmp b;
  ASSERT_TRUE(b.Attach(pic, 0, 1));
  b.Release();
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.Source(), nullptr);
  EXPECT_EQ(b.RowCapacity(), 0);
  DirectBmp src = Filled32(2, 2, Bgra(1, 1, 1, 255));
  BlendRect(b, Rect{0, 0, 2, 2}, src, 255, false, src.Bounds());
  EXPECT_EQ(pic.Memory()[0], 0xEE);
  EXPECT_EQ(pic.ScanLine(1)[0], 0xEE);  // the picture itself is still alive

  ASSERT_TRUE(b.Allocate(3, 3, DirectBmp::kFormat32));
  b.Release();
  EXPECT_FALSE(b.HasPixelMemory());
  // A second Release on an already empty bitmap has no effect.
  b.Release();  // twice is harmless
}

// The move takes the pixel memory and the palette. The moved-from bitmap is left empty and can be
// allocated again.
TEST(DirectBmp, MoveTransfersMemory) {
  DirectBmp a = Filled32(2, 2, Bgra(5, 6, 7, 8));
  a.Palette()[0] = 42;
  DirectBmp b(std::move(a));
  EXPECT_EQ(Px(b, 1, 1), Bgra(5, 6, 7, 8));
  EXPECT_EQ(b.Palette()[0], 42);
  EXPECT_EQ(a.Width(), 0);  // NOLINT(bugprone-use-after-move): moved-from state is defined
  EXPECT_FALSE(a.HasPixelMemory());
  DirectBmp c = Filled32(1, 1, 0);
  // Move assignment replaces c's own 1×1 bitmap with b's memory.
  c = std::move(b);
  EXPECT_EQ(Px(c, 0, 0), Bgra(5, 6, 7, 8));
  EXPECT_TRUE(a.Allocate(1, 1, DirectBmp::kFormat32));
}

// ---- CopyRect conversions ------------------------------------------------------------------

struct ConvertCase {
  const char* name;
  int dstCode, srcCode;
  // These are raw bytes, copied into row 0 as they stand.
  std::vector<uint8_t> src;     // one pixel
  std::vector<uint8_t> before;  // one destination pixel
  // Only this many destination bytes are compared after the copy.
  std::vector<uint8_t> after;
};

class CopyConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(CopyConvertTest, OnePixel) {
  const ConvertCase& c = GetParam();
  DirectBmp src, dst;
  ASSERT_TRUE(src.Allocate(1, 1, c.srcCode));
  ASSERT_TRUE(dst.Allocate(1, 1, c.dstCode));
  std::memcpy(src.Row(0), c.src.data(), c.src.size());
  std::memcpy(dst.Row(0), c.before.data(), c.before.size());
  // Palette entry 5 gets distinct bytes. A palette source pixel of value 5 must then read 11, 22,
  // 33 from it, and its alpha byte of 44 must not appear in the result.
  uint8_t* entry = src.Palette() + 4 * 5;
  entry[0] = 11, entry[1] = 22, entry[2] = 33, entry[3] = 44;
  CopyRect(dst, Rect{0, 0, 1, 1}, src, Rect{0, 0, 1, 1});
  // Bytes past after.size() in the padded row are not compared.
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(0), dst.Row(0) + c.after.size()), c.after);
}

// Equal depths from 8 bits up are copied byte for byte, but 1-bit and 4-bit copies write nothing.
// From 32 into 8 bits, the alpha byte is taken. From 32 into 24 bits, alpha is dropped. A palette
// source gives its entry's blue, green and red, with alpha 255 for a 32-bit destination. From 24
// into 32 bits, the destination's alpha is kept. Every other pair leaves the destination
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CopyConvertTest,
    ::testing::Values(
        ConvertCase{"same32", 7, 7, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 2, 3, 4}},
        ConvertCase{"same24", 6, 6, {1, 2, 3}, {9, 9, 9}, {1, 2, 3}},
        ConvertCase{"same16", 5, 5, {1, 2}, {9, 9}, {1, 2}},
        ConvertCase{"same15", 4, 4, {1, 2}, {9, 9}, {1, 2}},
        ConvertCase{"same8", 3, 3, {7}, {9}, {7}},
        ConvertCase{"same4_nothing", 2, 2, {0x70}, {0x99}, {0x99}},
        ConvertCase{"same1_nothing", 1, 1, {0x80}, {0x11}, {0x11}},
        ConvertCase{"alpha_of_32_into_8", 3, 7, {1, 2, 3, 200}, {9}, {200}},
        ConvertCase{"32_into_24_drops_alpha", 6, 7, {1, 2, 3, 200}, {9, 9, 9}, {1, 2, 3}},
        ConvertCase{"palette_into_24", 6, 3, {5}, {9, 9, 9}, {11, 22, 33}},
        ConvertCase{"palette_into_32_opaque", 7, 3, {5}, {9, 9, 9, 9}, {11, 22, 33, 255}},
        ConvertCase{"24_into_32_keeps_alpha", 7, 6, {1, 2, 3}, {9, 9, 9, 77}, {1, 2, 3, 77}},
        ConvertCase{"16_into_32_nothing", 7, 5, {1, 2}, {9, 9, 9, 9}, {9, 9, 9, 9}},
        ConvertCase{"24_into_8_nothing", 3, 6, {1, 2, 3}, {9}, {9}},
        ConvertCase{"32_into_16_nothing", 5, 7, {1, 2, 3, 4}, {9, 9}, {9, 9}},
        ConvertCase{"8_into_4_nothing", 2, 3, {5}, {0x99}, {0x99}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Clipping (CopyRect and BlendRect alike) ------------------------------------------------

struct ClipCase {
  const char* name;
  // Both rectangles use left, top, right and bottom, as Bounds() does with {0, 0, w, h}.
  Rect dst, src;
  // Expected placement: destination (dx, dy) shows source (sx, sy), w x h; w == 0: nothing.
  int dx, dy, sx, sy, w, h;
};

// The bool picks BlendRect or CopyRect. With source alpha 255 and opacity 255 the blend replaces
// pixels, so both share one expected picture.
class ClipTest : public ::testing::TestWithParam<std::tuple<ClipCase, bool>> {};

TEST_P(ClipTest, PlacesAndBounds) {
  const auto& [c, blend] = GetParam();
  // The mark's alpha of 0x10 differs from the source's 255, so any pixel that was written can be
  // told apart.
  constexpr uint32_t kMark = Bgra(0xEE, 0xEE, 0xEE, 0x10);
  DirectBmp src = Filled32(10, 10, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPx(src, x, y, Bgra(uint8_t(x), uint8_t(y), 1, 255));
  DirectBmp dst = Filled32(10, 10, kMark);
  if (blend) BlendRect(dst, c.dst, src, 255, false, c.src);
  else CopyRect(dst, c.dst, src, c.src);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
      const uint32_t want =
          inside ? Bgra(uint8_t(x - c.dx + c.sx), uint8_t(y - c.dy + c.sy), 1, 255) : kMark;
      ASSERT_EQ(Px(dst, x, y), want) << c.name << " at " << x << "," << y;
    }
  }
}

// The source rectangle's top-left lands on the destination rectangle's top-left, and clipping
// either side moves the other. In dst_left_minus5, destination columns -5 to -1 are cut, so source
// columns 5 to 9 land at 0 to 4. In both_negative, the source's 3 columns left of 0 move the
// destination start from -2 to 1, and its 4 rows above 0 move -1 to 3. This leaves 7 × 6 pixels
// within both bitmaps and both rectangles. In the extreme cases, the source lands far from the
// bitmap and nothing is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTest,
    ::testing::Combine(
        ::testing::Values(
            ClipCase{"whole", {0, 0, 10, 10}, {0, 0, 10, 10}, 0, 0, 0, 0, 10, 10},
            ClipCase{"dst_left_minus5", {-5, 0, 5, 10}, {0, 0, 10, 10}, 0, 0, 5, 0, 5, 10},
            ClipCase{"dst_top_minus3", {0, -3, 10, 7}, {0, 0, 10, 10}, 0, 0, 0, 3, 10, 7},
            ClipCase{"src_negative", {0, 0, 10, 10}, {-3, -2, 7, 8}, 3, 2, 0, 0, 7, 8},
            ClipCase{"both_negative", {-2, -1, 8, 9}, {-3, -4, 7, 6}, 1, 3, 0, 0, 7, 6},
            ClipCase{"dst_past_right_bottom", {6, 7, 16, 17}, {0, 0, 10, 10}, 6, 7, 0, 0, 4, 3},
            ClipCase{"src_past_right", {0, 0, 10, 10}, {8, 0, 18, 10}, 0, 0, 8, 0, 2, 10},
            ClipCase{"smaller_dst_rect", {2, 2, 5, 4}, {0, 0, 10, 10}, 2, 2, 0, 0, 3, 2},
            ClipCase{"right_edge_only_bounds", {0, 0, 3, 3}, {4, 4, 100, 100}, 0, 0, 4, 4, 3, 3},
            ClipCase{"dst_outside_right", {10, 0, 20, 10}, {0, 0, 10, 10}, 0, 0, 0, 0, 0, 0},
            ClipCase{"dst_outside_left", {-10, 0, 0, 10}, {0, 0, 10, 10}, 0, 0, 0, 0, 0, 0},
            ClipCase{"src_outside", {0, 0, 10, 10}, {10, 0, 20, 10}, 0, 0, 0, 0, 0, 0},
            ClipCase{"inverted_rect", {5, 5, 3, 3}, {0, 0, 10, 10}, 0, 0, 0, 0, 0, 0},
            ClipCase{"extreme_dst", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 10},
                     0, 0, 0, 0, 0, 0},
            ClipCase{"extreme_src", {0, 0, 10, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                     0, 0, 0, 0, 0, 0},
            ClipCase{"extreme_right", {3, 3, INT_MAX, INT_MAX}, {INT_MAX - 1, 0, INT_MAX, 10},
                     0, 0, 0, 0, 0, 0}),
        ::testing::Bool()),
    [](const auto& info) {
      // The test name joins the case name with the drawing function, because each case runs twice.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_blend" : "_copy");
    });

// ---- BlendRect -----------------------------------------------------------------------------

struct BlendCase {
  const char* name;
  int dstCode;
  uint32_t src;  // BGRA
  int opacity;
  bool invert;
  // For a 24-bit destination, only the low three bytes are written and compared.
  uint32_t before, after;  // destination pixel (24-bit: alpha byte ignored)
};

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

// Nine pixels are blended, one more than a block of eight, so both the block path and the
// single-pixel tail are checked.
TEST_P(BlendTest, OnePixelInRowOfEight) {
  // Eight equal pixels, so the block paths of the kernels are taken too.
  const BlendCase& c = GetParam();
  DirectBmp src = Filled32(9, 1, c.src);
  DirectBmp dst;
  ASSERT_TRUE(dst.Allocate(9, 1, c.dstCode));
  const int bpp = dst.BytesPerPixel();
  // The first bpp bytes of the word are copied. On a little-endian machine, a 24-bit pixel
  // therefore gets blue, green and red.
  for (int x = 0; x < 9; ++x) std::memcpy(dst.Row(0) + bpp * x, &c.before, bpp);
  BlendRect(dst, dst.Bounds(), src, c.opacity, c.invert, src.Bounds());
  for (int x = 0; x < 9; ++x) {
    uint32_t got = 0, want = c.after;
    std::memcpy(&got, dst.Row(0) + bpp * x, bpp);
    // A 24-bit pixel was read into only three bytes, so the expected value loses its alpha byte.
    if (bpp == 3) want &= 0xFFFFFF;
    ASSERT_EQ(got, want) << c.name << " pixel " << x;
  }
}

// An opacity of 0 or less draws nothing, and an opacity above 255 counts as 255. A 32-bit
// destination gets alpha 255 wherever the weight is above 0, and keeps its alpha where the weight
// is 0. A 24-bit destination uses only the per-pixel weight, so opacities of 128 and 1 act like
// 255, unless the opacity is 0. Destinations of 16 and 8 bits are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendTest,
    ::testing::Values(
        BlendCase{"alpha255_replaces", 7, Bgra(10, 20, 30, 255), 255, false,
                  Bgra(200, 100, 50, 7), Bgra(10, 20, 30, 255)},
        BlendCase{"alpha0_untouched", 7, Bgra(10, 20, 30, 0), 255, false, Bgra(200, 100, 50, 7),
                  Bgra(200, 100, 50, 7)},
        // W(128) = 129: 255 * 129 >> 8 = 128, 255 * 127 >> 8 = 126
        BlendCase{"alpha128_weight129", 7, Bgra(255, 0, 255, 128), 255, false,
                  Bgra(0, 255, 255, 7), Bgra(128, 126, 255, 255)},
        BlendCase{"alpha127_weight127", 7, Bgra(255, 0, 255, 127), 255, false,
                  Bgra(0, 255, 255, 7), Bgra(126, 128, 255, 255)},
        // opacity 128: k = 256 * 129 >> 8 = 129
        BlendCase{"opacity128_alpha255", 7, Bgra(255, 0, 255, 255), 128, false,
                  Bgra(0, 255, 255, 7), Bgra(128, 126, 255, 255)},
        // k = 1 * 129 >> 8 = 0: untouched, alpha kept
        BlendCase{"opacity128_alpha1_zero_weight", 7, Bgra(255, 0, 255, 1), 128, false,
                  Bgra(0, 255, 255, 7), Bgra(0, 255, 255, 7)},
        // k = 2 * 129 >> 8 = 1: 255 * 1 >> 8 = 0, 255 * 255 >> 8 = 254
        BlendCase{"opacity128_alpha2_weight1", 7, Bgra(255, 0, 255, 2), 128, false,
                  Bgra(0, 255, 255, 7), Bgra(0, 254, 255, 255)},
        BlendCase{"opacity0_nothing", 7, Bgra(10, 20, 30, 255), 0, false, Bgra(1, 2, 3, 4),
                  Bgra(1, 2, 3, 4)},
        BlendCase{"opacity_negative_nothing", 7, Bgra(10, 20, 30, 255), -5, false,
                  Bgra(1, 2, 3, 4), Bgra(1, 2, 3, 4)},
        BlendCase{"opacity_above_255_is_full", 7, Bgra(10, 20, 30, 255), 1000, false,
                  Bgra(1, 2, 3, 4), Bgra(10, 20, 30, 255)},
        BlendCase{"invert_alpha0_replaces", 7, Bgra(10, 20, 30, 0), 255, true, Bgra(1, 2, 3, 4),
                  Bgra(10, 20, 30, 255)},
        BlendCase{"invert_alpha255_untouched", 7, Bgra(10, 20, 30, 255), 255, true,
                  Bgra(1, 2, 3, 4), Bgra(1, 2, 3, 4)},
        // 256 - W(127) = 129
        BlendCase{"invert_alpha127", 7, Bgra(255, 0, 255, 127), 255, true, Bgra(0, 255, 255, 7),
                  Bgra(128, 126, 255, 255)},
        BlendCase{"dst24_alpha255_replaces", 6, Bgra(10, 20, 30, 255), 255, false,
                  Bgra(1, 2, 3, 0), Bgra(10, 20, 30, 0)},
        BlendCase{"dst24_ignores_opacity", 6, Bgra(10, 20, 30, 255), 128, false,
                  Bgra(1, 2, 3, 0), Bgra(10, 20, 30, 0)},
        BlendCase{"dst24_alpha128", 6, Bgra(255, 0, 255, 128), 1, false, Bgra(0, 255, 255, 0),
                  Bgra(128, 126, 255, 0)},
        BlendCase{"dst24_opacity0_nothing", 6, Bgra(10, 20, 30, 255), 0, false,
                  Bgra(1, 2, 3, 0), Bgra(1, 2, 3, 0)},
        BlendCase{"dst16_nothing", 5, Bgra(10, 20, 30, 255), 255, false, 0x1234, 0x1234},
        BlendCase{"dst8_nothing", 3, Bgra(10, 20, 30, 255), 255, false, 0x12, 0x12}),
    [](const auto& info) { return std::string(info.param.name); });

// Sources without alpha follow CopyRect's rules even when invert is true. A 24-bit source is
// copied even at opacity 0, and the destination alpha of 99 is kept. An 8-bit source reads its
// default grey entry 5 and becomes opaque. A 1-bit source writes nothing.
TEST(BlendRect, NonAlphaSourceIsCopiedIgnoringOpacity) {
  struct Case {
    int srcCode;
    int opacity;
    uint32_t after;
  };
  const Case cases[] = {
      {DirectBmp::kFormat24, 0, Bgra(1, 2, 3, 99)},    // alpha kept, opacity ignored
      {DirectBmp::kFormat24, 128, Bgra(1, 2, 3, 99)},
      {DirectBmp::kFormat8, 128, Bgra(5, 5, 5, 255)},  // default grey palette
      {DirectBmp::kFormat1, 255, Bgra(9, 9, 9, 99)},   // 1-bit into 32-bit: nothing
  };
  for (const Case& c : cases) {
    DirectBmp src, dst = Filled32(1, 1, Bgra(9, 9, 9, 99));
    ASSERT_TRUE(src.Allocate(1, 1, c.srcCode));
    if (c.srcCode == DirectBmp::kFormat24) {
      src.Row(0)[0] = 1, src.Row(0)[1] = 2, src.Row(0)[2] = 3;
    } else {
      src.Row(0)[0] = c.srcCode == DirectBmp::kFormat8 ? 5 : 0xFF;
    }
    BlendRect(dst, dst.Bounds(), src, c.opacity, true, src.Bounds());
    EXPECT_EQ(Px(dst, 0, 0), c.after) << c.srcCode << " " << c.opacity;
  }
}

// Ten 1-bit pixels fill 2 bytes of a 4-byte row. Neither call may change any of them.
TEST(BlendRect, OneBitRowsAreLeftAlone) {
  DirectBmp a, b;
  ASSERT_TRUE(a.Allocate(10, 2, DirectBmp::kFormat1));
  ASSERT_TRUE(b.Allocate(10, 2, DirectBmp::kFormat1));
  std::memset(a.Row(0), 0xFF, 4);
  std::memset(b.Row(0), 0x00, 4);
  CopyRect(b, b.Bounds(), a, a.Bounds());
  BlendRect(b, b.Bounds(), a, 255, false, a.Bounds());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Row(0)[i], 0);
}

// ---- FillAlpha / ClearTransparent ----------------------------------------------------------

TEST(FillAlpha, OnlyThirtyTwoBitAndClipped) {
  DirectBmp rgb;
  ASSERT_TRUE(rgb.Allocate(2, 2, DirectBmp::kFormat24));
  std::memset(rgb.Row(0), 7, 8);
  std::memset(rgb.Row(1), 7, 8);
  // FillAlpha refuses bitmaps that are not 32-bit, returns false and writes nothing.
  EXPECT_FALSE(FillAlpha(rgb, rgb.Bounds(), 0));
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb.Row(y)[i], 7);

  struct Case {
    Rect rect;
    Rect filled;
  };
  // The rectangle is clipped to the 5×4 bitmap. {1, 1, 1, 3} has zero width and {6, 0, 9, 4} lies
  // past the right edge, so both fill nothing, yet FillAlpha still returns true.
  const Case cases[] = {
      {{0, 0, 5, 4}, {0, 0, 5, 4}},    {{-2, -2, 3, 3}, {0, 0, 3, 3}},
      {{3, 2, 50, 50}, {3, 2, 5, 4}},  {{1, 1, 1, 3}, {0, 0, 0, 0}},
      {{6, 0, 9, 4}, {0, 0, 0, 0}},    {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 5, 4}},
  };
  for (const Case& c : cases) {
    DirectBmp b = Filled32(5, 4, Bgra(1, 2, 3, 4));
    EXPECT_TRUE(FillAlpha(b, c.rect, 200));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const bool in = x >= c.filled.left && x < c.filled.right && y >= c.filled.top &&
                        y < c.filled.bottom;
        // Only the alpha byte changes. Blue, green and red stay 1, 2, 3 everywhere.
        EXPECT_EQ(Px(b, x, y), Bgra(1, 2, 3, in ? 200 : 4)) << x << "," << y;
      }
    }
  }
}

// Within the clipped rectangle, any 32-bit pixel whose alpha is at or below the threshold becomes
// all zero. A threshold of -1 clears nothing. ClearTransparentAll acts like the whole bitmap at
// threshold 0, so it clears only alpha-0 pixels.
TEST(ClearTransparent, ThresholdAndRect) {
  struct Case {
    const char* name;
    Rect rect;
    int threshold;
    bool whole;  // ClearTransparentAll
  };
  const Case cases[] = {
      {"all", {}, 0, true},
      {"threshold0", {0, 0, 4, 1}, 0, false},
      {"threshold100", {0, 0, 4, 1}, 100, false},
      {"threshold255", {0, 0, 4, 1}, 255, false},
      {"negative_threshold", {0, 0, 4, 1}, -1, false},
      {"clipped", {-3, -3, 2, 9}, 255, false},
  };
  // The alphas sit on both sides of each threshold tried: 0, 1, 100 and 255.
  const uint8_t alphas[4] = {0, 1, 100, 255};
  for (const Case& c : cases) {
    DirectBmp b = Filled32(4, 1, 0);
    for (int x = 0; x < 4; ++x) SetPx(b, x, 0, Bgra(9, 8, 7, alphas[x]));
    if (c.whole) ClearTransparentAll(b);
    else ClearTransparent(b, c.rect, c.threshold);
    const Rect r = c.whole ? b.Bounds() : c.rect;
    for (int x = 0; x < 4; ++x) {
      // For the "clipped" case, rectangle {-3, -3, 2, 9} reaches pixels 0 and 1 only. Threshold
      // 255 clears both of them while pixels 2 and 3 stay as they were.
      const bool cleared = x >= r.left && x < r.right && alphas[x] <= c.threshold;
      EXPECT_EQ(Px(b, x, 0), cleared ? 0u : Bgra(9, 8, 7, alphas[x])) << c.name << " " << x;
    }
  }
  DirectBmp rgb;
  ASSERT_TRUE(rgb.Allocate(2, 1, DirectBmp::kFormat24));
  std::memset(rgb.Row(0), 5, 6);
  ClearTransparent(rgb, rgb.Bounds(), 255);  // other depths: nothing
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb.Row(0)[i], 5);
}

}  // namespace
}  // namespace vistello
