// The window's place on the screen and the position the settings keep: the
// screen position of the base picture's top-left corner.
#pragma once

#include <cstdint>

#include "app/Settings.h"

namespace vistello::app {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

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

}  // namespace vistello::app
