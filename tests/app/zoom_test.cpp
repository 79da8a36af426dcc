// Units and zoom: window and skin coordinates, device and logical pixels,
// and the zoomed picture.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/core/Zoom.h"

namespace vistello::test {
namespace {

using app::Point;

// SkinPoint floors window * 100 / percent on each axis: (3,4) at 150 gives 2 and 2.67, so (2,2);
// negatives floor downward, so (-1,-3) at 200 gives -0.5 and -1.5, so (-1,-2).
TEST(Zoom, WindowPointsFallOnTheSkinPixelTheyShow) {
  struct Row {
    Point window;
    int percent;
    Point skin;
  };
  for (const Row& r : std::initializer_list<Row>{{{0, 0}, 100, {0, 0}},
                                                 {{7, 9}, 100, {7, 9}},
                                                 {{1, 2}, 150, {0, 1}},
                                                 {{3, 4}, 150, {2, 2}},
                                                 {{5, 5}, 200, {2, 2}},
                                                 {{-1, -3}, 200, {-1, -2}},
                                                 {{-2, -1}, 150, {-2, -1}}}) {
    EXPECT_EQ(app::SkinPoint(r.window, r.percent), r.skin) << r.window.x << "," << r.window.y << " at " << r.percent;
  }
}

// For every offered zoom level, every window point in a 30 by 30 area must lie inside ZoomRect
// (half-open) exactly when SkinPoint maps it into the skin rectangle, so ZoomRect's edges and
// SkinPoint's flooring must agree.
TEST(Zoom, ASkinRectangleZoomedHoldsExactlyItsWindowPoints) {
  const Rect skin{3, 5, 10, 9};
  for (int percent : app::kZoomLevels) {
    const Rect w = app::ZoomRect(skin, percent);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        const Point s = app::SkinPoint({x, y}, percent);
        const bool onSkin = s.x >= skin.left && s.x < skin.right && s.y >= skin.top && s.y < skin.bottom;
        const bool onWindow = x >= w.left && x < w.right && y >= w.top && y < w.bottom;
        ASSERT_EQ(onSkin, onWindow) << x << "," << y << " at " << percent;
      }
    }
  }
  // At 200 percent every edge doubles: 3,5,10,9 becomes 6,10,20,18.
  EXPECT_EQ(app::ZoomRect(skin, 200), (Rect{6, 10, 20, 18}));
  // 318 * 1.5 is exactly 477, while 417 * 1.5 is 625.5, which rounds up to 626.
  EXPECT_EQ(app::ZoomLength(318, 150), 477);
  EXPECT_EQ(app::ZoomLength(417, 150), 626);  // 625.5 rounded up
}

TEST(Zoom, DevicePixelsAndLogicalOnesRoundTrip) {
  struct Row {
    Point logical;
    double scale;
    Point device;
  };
  // ToDevice multiplies by the scale and rounds halves away from zero: 31 * 1.5 = 46.5 gives 47,
  // and 21 * 1.5 = 31.5 gives 32.
  for (const Row& r : std::initializer_list<Row>{{{30, 20}, 1.0, {30, 20}},
                                                 {{30, 20}, 2.0, {60, 40}},
                                                 {{30, 20}, 1.5, {45, 30}},
                                                 {{31, 21}, 1.5, {47, 32}},  // 46.5 and 31.5 round away from zero
                                                 {{-7, 0}, 2.0, {-14, 0}}}) {
    // Each row also requires FromDevice to undo ToDevice exactly, even after such rounding.
    EXPECT_EQ(app::ToDevice(r.logical, r.scale), r.device);
    // A saved place restores and saves unchanged.
    EXPECT_EQ(app::FromDevice(app::ToDevice(r.logical, r.scale), r.scale), r.logical);
  }
  // A drag of (60, 40) device pixels at scale 2 is (30, 20) logical ones.
  EXPECT_EQ(app::FromDevice({60, 40}, 2.0), (Point{30, 20}));
  // A scale of zero returns the points as given rather than dividing by it.
  EXPECT_EQ(app::FromDevice({60, 40}, 0.0), (Point{60, 40})) << "no scale: as they are";
}

TEST(Zoom, OnlyTheOfferedLevelsAreKept) {
  // ValidZoom keeps only 100, 150 and 200 and turns every other value, negative or huge, into 100.
  for (int z : {100, 150, 200}) EXPECT_EQ(app::ValidZoom(z), z);
  for (int z : {0, -100, 99, 300, 1000000}) EXPECT_EQ(app::ValidZoom(z), 100) << z;
}

// Each 4-byte pixel encodes its position, with byte 0 = 10x, byte 1 = 10y, byte 2 = x + y and byte
// 3 = 255, so a zoomed pixel shows which source pixels it came from; bytes wrap past 255, which
// these small sizes never reach.
DirectBmp Picture(int w, int h) {
  DirectBmp p;
  EXPECT_TRUE(p.Allocate(w, h, DirectBmp::kFormat32));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p.Row(y) + 4 * x;
      px[0] = static_cast<std::uint8_t>(10 * x);
      px[1] = static_cast<std::uint8_t>(10 * y);
      px[2] = static_cast<std::uint8_t>(x + y);
      px[3] = 255;
    }
  }
  return p;
}

TEST(Zoom, TwoHundredPercentRepeatsEveryPixel) {
  const DirectBmp from = Picture(5, 4);
  DirectBmp to;
  ASSERT_TRUE(to.Allocate(10, 8, DirectBmp::kFormat32));
  app::ZoomPicture(from, to, 200, {0, 0, 10, 8});
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      // At 200 percent, destination pixel (x,y) must equal source pixel (x/2, y/2) in all four
      // bytes.
      for (int c = 0; c < 4; ++c) ASSERT_EQ(to.Row(y)[4 * x + c], from.Row(y / 2)[4 * (x / 2) + c]) << x << "," << y;
    }
  }
}

TEST(Zoom, OneHundredFiftyPercentBlendsNeighbours) {
  const DirectBmp from = Picture(4, 4);
  DirectBmp to;
  ASSERT_TRUE(to.Allocate(6, 6, DirectBmp::kFormat32));
  app::ZoomPicture(from, to, 150, {0, 0, 6, 6});
  // Window pixel 1 is centred at skin 0.5: halfway between skin pixels 0 and 1.
  EXPECT_EQ(to.Row(0)[4 * 1 + 0], 5);
  // Window pixel 0 lies on skin pixel 0's centre side: its colour.
  EXPECT_EQ(to.Row(0)[0], 0);
  // The last pixel ends at the picture's edge.
  EXPECT_EQ(to.Row(5)[4 * 5 + 0], 30);
  // Byte 1 is 10y, so 30 here is source row 3, the last one, just as byte 0's 30 is source column
  // 3.
  EXPECT_EQ(to.Row(5)[4 * 5 + 1], 30);
  for (int y = 0; y < 6; ++y) {
    // Every source pixel has alpha 255, so any blend must keep alpha at 255.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(to.Row(y)[4 * x + 3], 255) << "opaque stays opaque";
  }
  // Only the rectangle asked for changes.
  DirectBmp part;
  ASSERT_TRUE(part.Allocate(6, 6, DirectBmp::kFormat32));
  // Each row is 24 bytes, six pixels of four bytes, all set to 7 so that any pixel the zoom writes
  // is visible.
  for (int y = 0; y < 6; ++y) std::fill(part.Row(y), part.Row(y) + 24, std::uint8_t{7});
  app::ZoomPicture(from, part, 150, {2, 2, 4, 4});
  // Pixel (1,1) lies outside the rectangle 2,2 to 4,4 and keeps its 7, while (2,2) matches the
  // full-picture zoom.
  EXPECT_EQ(part.Row(1)[4 * 1], 7);
  EXPECT_EQ(part.Row(2)[4 * 2], to.Row(2)[4 * 2]);
}

}  // namespace
}  // namespace vistello::test
