// The window's place on the screen and the position the settings keep: the
// screen position of the base picture's top-left corner; where the journal
// window goes beside the main window.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Settings.h"
#include "render/Rect.h"

namespace vistello::app {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

inline constexpr int kJournalWidth = 200;
inline constexpr int kJournalHeight = 120;
inline constexpr int kJournalGap = 8;

// Where a window without a saved position goes, relative to the base picture's offset.
inline constexpr Point kDefaultPlace{100, 50};

// The saved position of a window at `window` whose base picture starts at `baseTopLeft`.
constexpr Point SavedPosition(Point window, Point baseTopLeft) {
  return {window.x + baseTopLeft.x, window.y + baseTopLeft.y};
}

// The window position for a saved position; each coordinate on its own falls
// back to the default place when it holds "none saved".
constexpr Point WindowPosition(Point saved, Point baseTopLeft) {
  return {saved.x == kNoSavedPosition ? baseTopLeft.x + kDefaultPlace.x : saved.x - baseTopLeft.x,
          saved.y == kNoSavedPosition ? baseTopLeft.y + kDefaultPlace.y : saved.y - baseTopLeft.y};
}

// Where a window of `size` at `topLeft` goes so that it lies wholly on one
// screen: unchanged when it already does; else onto the screen holding most
// of it (the first screen when none does), moved as little as needed.
Point BringOnScreen(Point topLeft, Point size, const std::vector<Rect>& screens);

// Where a window of `size` goes for a saved position: WindowPosition, kept on
// the screens, so that a position saved on a screen that is gone does not
// strand it.
Point RestoredPosition(Point saved, Point baseTopLeft, Point size, const std::vector<Rect>& screens);

// Where the journal window goes beside a main window at `mainTopLeft`: to its
// left when the main window stands right of the screen's centre, else to its right.
Point PlaceJournal(Point mainTopLeft, int mainWidth, int screenWidth);

// Whether `p` lies in `r` (right and bottom edges outside).
constexpr bool RectContains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace vistello::app
