// Units and zoom. Every position and size the core handles (window place,
// pointer, screens, window size, saved position) is in the desktop's logical
// pixels: device pixels divided by the screen's scale, Qt's device-independent
// pixels. A front end converts once, where it reads or writes device pixels.
// Inside the window, the skin's own coordinates are the window's divided by
// the zoom: the composed face is drawn at the skin's size and scaled once.
#pragma once

#include <array>

#include "app/core/Placement.h"
#include "render/DirectBmp.h"
#include "render/Rect.h"

namespace vistello::app {

// The zoom levels the settings menu offers, in percent.
inline constexpr std::array<int, 3> kZoomLevels{100, 150, 200};
inline constexpr int kNoZoom = 100;
// A stored zoom that is not one of the levels counts as 100 %.
constexpr int ValidZoom(int percent) {
  for (int z : kZoomLevels) {
    if (z == percent) return z;
  }
  return kNoZoom;
}

// A skin length zoomed, rounded up: a skin rectangle's window rectangle
// holds exactly the window points that fall on it (see SkinPoint).
int ZoomLength(int skinLength, int percent);
// The window rectangle of a skin rectangle.
Rect ZoomRect(const Rect& skin, int percent);
// The skin point under a window point (rounded toward minus infinity).
Point SkinPoint(Point window, int percent);
// The window rectangle a repaint of skin rectangle `skin` changes: one skin
// pixel more on each side where the scaling blends neighbours.
Rect ZoomRepaint(const Rect& skin, int percent);

// Device pixels and logical ones, at a screen scale (1.0, 1.5, 2.0, ...).
Point ToDevice(Point logical, double scale);
Point FromDevice(Point device, double scale);

// Scales the 32-bit premultiplied picture `from` into `to` (its size the
// zoomed one) over window rectangle `rect`: whole-number zooms repeat each
// pixel, the others blend the four nearest pixels. Both must be 32-bit.
void ZoomPicture(const DirectBmp& from, DirectBmp& to, int percent, const Rect& rect);

}  // namespace vistello::app
