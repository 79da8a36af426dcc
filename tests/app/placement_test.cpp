/*
 * Tests the window placement helpers against tables of points. WindowPosition turns a saved point
 * into a window position by subtracting the base offset. Each coordinate equal to kNoSavedPosition
 * falls back on its own to 100 or 50 plus the base. SavedPosition is its inverse. BringOnScreen
 * shifts a 200 x 100 window inside the known screens. PlaceJournal puts the journal beside the
 * calculator. RestoredPosition chains the restore with the on-screen shift.
 */
#include <gtest/gtest.h>

#include <vector>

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
      // Window (640, 480) with base (5, 9) saves as (645, 489), and subtracting the base restores
      // (640, 480).
      EXPECT_EQ(saved, (Point{window.x + base.x, window.y + base.y}));
      EXPECT_EQ(WindowPosition(saved, base), window);
    }
  }
}

struct ScreenCase {
  const char* what;
  Point at;
  std::vector<Rect> screens;
  Point want;
};

class BringOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(BringOnScreen, MovesAsLittleAsNeeded) {
  const ScreenCase& c = GetParam();
  // Every case uses a 200 x 100 window.
  EXPECT_EQ(app::BringOnScreen(c.at, {200, 100}, c.screens), c.want) << c.what;
}

const std::vector<Rect> kTwoScreens{{0, 0, 1000, 800}, {1000, 0, 1600, 600}};

// The window moves by the smallest shift. At (950, 100) it is moved 50 onto the second screen, at
// x 1000, not 150 back onto the first. With no screens known, the point is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Screens, BringOnScreen,
    ::testing::Values(ScreenCase{"on screen", {300, 200}, kTwoScreens, {300, 200}},
                      ScreenCase{"wholly on the second", {1100, 100}, kTwoScreens, {1100, 100}},
                      ScreenCase{"over the left edge", {-50, 200}, kTwoScreens, {0, 200}},
                      ScreenCase{"below the second", {1200, 550}, kTwoScreens, {1200, 500}},
                      ScreenCase{"mostly on the second", {950, 100}, kTwoScreens, {1000, 100}},
                      ScreenCase{"off every screen", {-5000, 99999}, kTwoScreens, {0, 700}},
                      ScreenCase{"no screens known", {-5000, 5}, {}, {-5000, 5}}));

struct JournalPlace {
  Point main;
  int width;
  Point want;
};

TEST(PlaceJournal, BesideTheCalculatorAwayFromTheEdge) {
  // With a screen width of 1280, a calculator x below (1280 - width) / 2 puts the journal 208 to
  // the right, otherwise 208 to the left. The y is kept. For example, 541 is not below 540, so the
  // journal goes to 541 - 208 = 333.
  for (const JournalPlace& c : std::initializer_list<JournalPlace>{
           {{100, 50}, 200, {308, 50}},     // left half: to the right
           {{540, 10}, 200, {748, 10}},     // (1280 - 200) / 2 = 540 is not less than 540
           {{541, 10}, 200, {333, 10}},     // right of centre: to the left
           {{1100, -5}, 300, {892, -5}},
       }) {
    EXPECT_EQ(app::PlaceJournal(c.main, c.width, 1280), c.want) << c.main.x;
  }
}

struct RestoreCase {
  const char* what;
  Point saved;
  Point want;
};

class RestoredPositionTest : public ::testing::TestWithParam<RestoreCase> {};

// A 200 x 100 window whose base picture starts at (7, 3) on a 1280 x 1024 screen.
TEST_P(RestoredPositionTest, KeepsTheWindowOnAScreen) {
  const RestoreCase& c = GetParam();
  // Saved (5000, 123) becomes (4993, 120) after the base is taken off, then is clamped to x = 1280
  // - 200 = 1080.
  EXPECT_EQ(RestoredPosition(c.saved, {7, 3}, {200, 100}, {{0, 0, 1280, 1024}}), c.want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestoredPositionTest,
    ::testing::Values(RestoreCase{"none saved", {kNoSavedPosition, kNoSavedPosition}, {107, 53}},
                      RestoreCase{"saved on the screen", {321, 123}, {314, 120}},
                      RestoreCase{"saved beyond the right edge", {5000, 123}, {1080, 120}},
                      RestoreCase{"saved above and left of the screen", {-300, -20}, {0, 0}}));

}  // namespace
}  // namespace vistello::app
