#include <gtest/gtest.h>

#include "app/core/Placement.h"

namespace vistello::app {
namespace {

struct PlaceCase {
  Point saved;
  Point base;
  Point window;
};

class RestorePositionTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(RestorePositionTest, PlacesTheWindow) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(WindowPosition(c.saved, c.base), c.window);
}

constexpr std::int32_t kNone = kNoSavedPosition;

INSTANTIATE_TEST_SUITE_P(
    Table, RestorePositionTest,
    ::testing::Values(PlaceCase{{kNone, kNone}, {0, 0}, {100, 50}},       // first run
                      PlaceCase{{kNone, kNone}, {7, 3}, {107, 53}},       // plus the base offset
                      PlaceCase{{321, 123}, {0, 0}, {321, 123}},
                      PlaceCase{{321, 123}, {7, 3}, {314, 120}},
                      PlaceCase{{kNone, 200}, {0, 0}, {100, 200}},        // each coordinate on its own
                      PlaceCase{{40, kNone}, {0, 0}, {40, 50}},
                      PlaceCase{{-300, -20}, {0, 0}, {-300, -20}},        // left of or above the screen
                      PlaceCase{{kNone + 1, kNone - 1}, {0, 0}, {kNone + 1, kNone - 1}}));

TEST(RememberPosition, RoundTripsThroughRestore) {
  for (const Point base : {Point{0, 0}, Point{5, 9}}) {
    for (const Point window : {Point{0, 0}, Point{640, 480}, Point{-15, 30}}) {
      const Point saved = SavedPosition(window, base);
      EXPECT_EQ(saved, (Point{window.x + base.x, window.y + base.y}));
      EXPECT_EQ(WindowPosition(saved, base), window);
    }
  }
}

}  // namespace
}  // namespace vistello::app
