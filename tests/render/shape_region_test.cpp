#include "render/ShapeRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vistello {
namespace {

DirectBmp AlphaPicture(int w, int h, const std::function<uint8_t(int, int)>& alpha) {
  DirectBmp b;
  EXPECT_TRUE(b.Allocate(w, h, DirectBmp::kFormat32));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + 4 * x;
      p[0] = p[1] = p[2] = 0x40;
      p[3] = alpha(x, y);
    }
  }
  return b;
}

// What region structures take as they stand: sorted by top then left, one top and
// bottom per band, no touching neighbours in a band, no band the same as the one above.
void ExpectBanded(const std::vector<Rect>& rects, const std::string& name) {
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const Rect& a = rects[i - 1];
    const Rect& b = rects[i];
    if (a.top == b.top) {
      EXPECT_EQ(a.bottom, b.bottom) << name << " rectangle " << i;
      EXPECT_LT(a.right, b.left) << name << " rectangle " << i;
    } else {
      EXPECT_LE(a.bottom, b.top) << name << " rectangle " << i;
    }
  }
  // Bands as (top, bottom, runs); two that touch must differ in their runs.
  std::vector<std::pair<Rect, std::vector<std::pair<int, int>>>> bands;
  for (const Rect& r : rects) {
    if (bands.empty() || bands.back().first.top != r.top) bands.push_back({r, {}});
    bands.back().second.emplace_back(r.left, r.right);
  }
  for (std::size_t i = 1; i < bands.size(); ++i) {
    if (bands[i - 1].first.bottom == bands[i].first.top) {
      EXPECT_NE(bands[i - 1].second, bands[i].second) << name << " band " << i;
    }
  }
}

TEST(ShapeMask, RowBytesAndBitOrder) {
  struct Case {
    int width, rowBytes;
  };
  for (const Case c : {Case{1, 4}, Case{8, 4}, Case{13, 4}, Case{32, 4}, Case{33, 8}, Case{64, 8},
                       Case{65, 12}}) {
    // Every third pixel cut away.
    DirectBmp b = AlphaPicture(c.width, 2, [](int x, int) { return x % 3 == 0 ? 0 : 255; });
    auto mask = BuildShapeMask(b);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->rowBytes, c.rowBytes) << c.width;
    ASSERT_EQ(mask->bits.size(), size_t(c.rowBytes) * 2);
    for (int y = 0; y < 2; ++y) {
      for (int i = 0; i < c.rowBytes * 8; ++i) {
        const bool bit = mask->bits[y * c.rowBytes + i / 8] & (0x80 >> (i % 8));
        EXPECT_EQ(bit, i < c.width && i % 3 == 0) << "width " << c.width << " pixel " << i;
      }
    }
  }
}

TEST(ShapeMask, ThirteenPixelsUseTopBitsOfSecondByte) {
  // Pixels 8..12 cut away: bits 7..3 of byte 1 set, bits 2..0 (no pixels) clear.
  DirectBmp b = AlphaPicture(13, 1, [](int x, int) { return x >= 8 ? 0 : 255; });
  auto mask = BuildShapeMask(b);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->bits, (std::vector<uint8_t>{0x00, 0xF8, 0x00, 0x00}));
}

TEST(ShapeMask, Alpha239CutAlpha240Kept) {
  DirectBmp b = AlphaPicture(4, 1, [](int x, int) { return uint8_t(238 + x); });  // 238..241
  auto mask = BuildShapeMask(b);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->bits[0], 0xC0);
}

TEST(ShapeRects, RefusedForNonAlphaOrEmptyBitmaps) {
  DirectBmp rgb;
  ASSERT_TRUE(rgb.Allocate(4, 4, DirectBmp::kFormat24));
  EXPECT_FALSE(BuildShapeRects(rgb));
  EXPECT_FALSE(BuildShapeBands(rgb));
  DirectBmp empty;
  EXPECT_FALSE(BuildShapeRects(empty));
  EXPECT_FALSE(BuildShapeBands(empty));
  DirectBmp zeroWide;
  ASSERT_TRUE(zeroWide.Allocate(0, 4, DirectBmp::kFormat32));
  EXPECT_FALSE(BuildShapeRects(zeroWide));
  EXPECT_FALSE(BuildShapeBands(zeroWide));
}

struct WalkCase {
  const char* name;
  int width, height;
  std::function<uint8_t(int, int)> alpha;
  std::vector<Rect> rects;
};

class ShapeWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ShapeWalkTest, Rectangles) {
  const WalkCase& c = GetParam();
  auto rects = BuildShapeRects(AlphaPicture(c.width, c.height, c.alpha));
  ASSERT_TRUE(rects);
  EXPECT_EQ(*rects, c.rects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeWalkTest,
    ::testing::Values(
        // A row of zero bytes (padding included) at least as wide as the column is tall
        // becomes one-row rectangles.
        WalkCase{"wide_opaque", 16, 3, [](int, int) { return 255; },
                 {{0, 0, 16, 1}, {0, 1, 16, 2}, {0, 2, 16, 3}}},
        // Taller than wide: one column of 8 pixels for all rows; the padding columns
        // give strips outside the picture that are dropped.
        WalkCase{"tall_opaque", 8, 20, [](int, int) { return 255; }, {{0, 0, 8, 20}}},
        WalkCase{"thirteen_wide", 13, 1, [](int, int) { return 255; }, {{0, 0, 13, 1}}},
        WalkCase{"right_half_cut", 16, 4, [](int x, int) { return x < 8 ? 255 : 0; },
                 {{0, 0, 8, 4}}},
        // Kept pixels 1, 2 and 5 of a mixed byte.
        WalkCase{"mixed_byte", 8, 1,
                 [](int x, int) { return x == 1 || x == 2 || x == 5 ? 255 : 0; },
                 {{1, 0, 3, 1}, {5, 0, 6, 1}}},
        WalkCase{"all_cut", 9, 9, [](int, int) { return 239; }, {}},
        WalkCase{"threshold", 4, 1, [](int x, int) { return uint8_t(238 + x); }, {{2, 0, 4, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

class ShapeBandsTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ShapeBandsTest, Rectangles) {
  const WalkCase& c = GetParam();
  auto rects = BuildShapeBands(AlphaPicture(c.width, c.height, c.alpha));
  ASSERT_TRUE(rects);
  EXPECT_EQ(*rects, c.rects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeBandsTest,
    ::testing::Values(
        WalkCase{"opaque", 16, 3, [](int, int) { return 255; }, {{0, 0, 16, 3}}},
        WalkCase{"mixed_row", 8, 2, [](int x, int) { return x == 1 || x == 2 || x == 5 ? 255 : 0; },
                 {{1, 0, 3, 2}, {5, 0, 6, 2}}},
        // Round corners: a band per row that differs, one for the rows alike.
        WalkCase{"corners", 6, 5,
                 [](int x, int y) { return (y == 0 || y == 4) && (x == 0 || x == 5) ? 0 : 255; },
                 {{1, 0, 5, 1}, {0, 1, 6, 4}, {1, 4, 5, 5}}},
        // A row that keeps nothing ends the band; the same runs after it start a new one.
        WalkCase{"gap_row", 4, 3, [](int, int y) { return y == 1 ? 0 : 255; }, {{0, 0, 4, 1}, {0, 2, 4, 3}}},
        WalkCase{"all_cut", 9, 9, [](int, int) { return 239; }, {}},
        WalkCase{"threshold", 4, 1, [](int x, int) { return uint8_t(238 + x); }, {{2, 0, 4, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the picture, the rectangles lie inside it, cover exactly the kept pixels, and
// (thanks to the taken marks) cover each of them once.
TEST(ShapeRects, CoverExactlyTheKeptPixels) {
  std::mt19937 rng(42);
  struct Picture {
    const char* name;
    int w, h;
    std::function<uint8_t(int, int)> alpha;
  };
  auto corners = [](int w, int h) {
    return [w, h](int x, int y) -> uint8_t {
      const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
      return cx + cy < 3 ? 0 : 255;
    };
  };
  auto disc = [](int w, int h) {
    return [w, h](int x, int y) -> uint8_t {
      const int dx = 2 * x - w, dy = 2 * y - h;
      const int r2 = dx * dx + dy * dy, lim = w * w;
      return r2 < lim * 8 / 10 ? 255 : r2 < lim ? uint8_t(240 - (r2 - lim * 8 / 10) % 3) : 0;
    };
  };
  const Picture pictures[] = {
      {"corners", 16, 16, corners(16, 16)},
      {"corners_13", 13, 21, corners(13, 21)},
      {"disc", 61, 45, disc(61, 45)},
      {"random", 37, 29, [&rng](int, int) { return uint8_t(236 + rng() % 8); }},
      {"random_sparse", 50, 50, [&rng](int, int) { return rng() % 5 ? 0 : 255; }},
      {"single_pixel", 1, 1, [](int, int) { return 255; }},
      {"stripes", 40, 33, [](int x, int y) { return (x / 3 + y / 5) % 2 ? 255 : 0; }},
  };
  for (const Picture& p : pictures) {
    DirectBmp bmp = AlphaPicture(p.w, p.h, p.alpha);
    for (const bool banded : {false, true}) {
      const std::string name = std::string(p.name) + (banded ? " (bands)" : " (walk)");
      auto rects = banded ? BuildShapeBands(bmp) : BuildShapeRects(bmp);
      ASSERT_TRUE(rects) << name;
      std::vector<int> cover(size_t(p.w) * p.h, 0);
      for (const Rect& r : *rects) {
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= p.w && r.bottom <= p.h && !r.IsEmpty()) << name;
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) ++cover[size_t(y) * p.w + x];
      }
      for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
          const int want = bmp.Row(y)[4 * x + 3] >= 240 ? 1 : 0;
          ASSERT_EQ(cover[size_t(y) * p.w + x], want) << name << " at " << x << "," << y;
        }
      }
      if (banded) ExpectBanded(*rects, name);
    }
  }
}

}  // namespace
}  // namespace vistello
