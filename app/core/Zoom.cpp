/*
 * Converts between the skin's own coordinates and the zoomed window's, and between logical and
 * device pixels, and scales the composed 32-bit picture to the zoom. Skin-to-window rounds up and
 * window-to-skin rounds down, so both directions agree on which window pixels belong to each skin
 * pixel. Every result is clamped into 32 bits.
 */
#include "app/core/Zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/core/Compose.h"

namespace vistello::app {
namespace {

// ceil(v * percent / 100) and floor(v * 100 / percent), exact for any sign.
std::int64_t ZoomUp(std::int64_t v, int percent) {
  // At 150 %, v = 3 gives (450 + 99) / 100 = 5; v = -3 gives -(450 / 100) = -4, the ceiling of
  // -4.5, because division truncates toward zero.
  const std::int64_t n = v * percent;
  return n >= 0 ? (n + 99) / 100 : -((-n) / 100);
}
std::int64_t ZoomDown(std::int64_t v, int percent) {
  const std::int64_t n = v * 100;
  // At 150 %, v = -1 gives -((100 + 149) / 150) = -1, the floor of -0.67.
  return n >= 0 ? n / percent : -((-n + percent - 1) / percent);
}
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
std::int32_t Round32(double v) { return Clamp32(static_cast<std::int64_t>(std::llround(v))); }

}  // namespace

int ZoomLength(int skinLength, int percent) { return Clamp32(ZoomUp(skinLength, percent)); }

// At 150 %, skin left 1 and right 3 give window left 2 and right 5; SkinPoint maps window x 2, 3
// and 4 to skin 1, 2, 2, and 5 to 3.
Rect ZoomRect(const Rect& skin, int percent) {
  return {Clamp32(ZoomUp(skin.left, percent)), Clamp32(ZoomUp(skin.top, percent)),
          Clamp32(ZoomUp(skin.right, percent)), Clamp32(ZoomUp(skin.bottom, percent))};
}

Point SkinPoint(Point window, int percent) {
  return {Clamp32(ZoomDown(window.x, percent)), Clamp32(ZoomDown(window.y, percent))};
}

Rect ZoomRepaint(const Rect& skin, int percent) {
  // Multiples of 100 only repeat pixels and blend nothing, so the plain rectangle is enough.
  if (percent % 100 == 0) return ZoomRect(skin, percent);
  return ZoomRect({skin.left - 1, skin.top - 1, skin.right + 1, skin.bottom + 1}, percent);
}

Point ToDevice(Point logical, double scale) { return {Round32(logical.x * scale), Round32(logical.y * scale)}; }

Point FromDevice(Point device, double scale) {
  // A zero, negative or NaN scale fails this test and leaves the point as it is.
  if (!(scale > 0)) return device;
  return {Round32(device.x / scale), Round32(device.y / scale)};
}

void ZoomPicture(const DirectBmp& from, DirectBmp& to, int percent, const Rect& rect) {
  if (from.BytesPerPixel() != 4 || to.BytesPerPixel() != 4 || percent <= 0) return;
  const Rect r = Intersect(rect, {0, 0, to.Width(), to.Height()});
  const int sw = from.Width();
  const int sh = from.Height();
  if (r.IsEmpty() || sw <= 0 || sh <= 0) return;
  if (percent % 100 == 0) {
    // Each skin pixel becomes a square of pixels.
    const int k = percent / 100;
    for (int y = r.top; y < r.bottom; ++y) {
      // The min keeps a destination larger than k times the source on the source's last row.
      const std::uint8_t* src = from.Row(std::min(y / k, sh - 1));
      std::uint8_t* dst = to.Row(y);
      if (!src || !dst) continue;
      for (int x = r.left; x < r.right; ++x) {
        const std::uint8_t* s = src + 4 * std::min(x / k, sw - 1);
        std::copy(s, s + 4, dst + 4 * x);
      }
    }
    return;
  }
  // The four nearest pixel centres, weighted in 1/256 steps; premultiplied
  // colour blends as it stands.
  const auto source = [percent](int d, int size, int& i0, int& i1, int& w1) {
    // The centre of destination pixel d, at d + 0.5, mapped to the source and less half a source
    // pixel. At 150 %, d = 1 gives (76800 / 150 - 256) / 2 = 128, halfway between source pixels 0
    // and 1.
    const std::int64_t pos = ((2 * std::int64_t{d} + 1) * 100 * 256 / percent - 256) / 2;  // in 1/256 pixels
    if (pos <= 0) {
      i0 = i1 = 0;
      w1 = 0;
      return;
    }
    i0 = static_cast<int>(pos >> 8);
    w1 = static_cast<int>(pos & 255);
    // Past the last pixel centre, the last pixel is used alone.
    if (i0 >= size - 1) {
      i0 = i1 = size - 1;
      w1 = 0;
      return;
    }
    i1 = i0 + 1;
  };
  for (int y = r.top; y < r.bottom; ++y) {
    int y0 = 0, y1 = 0, wy = 0;
    source(y, sh, y0, y1, wy);
    const std::uint8_t* row0 = from.Row(y0);
    const std::uint8_t* row1 = from.Row(y1);
    std::uint8_t* dst = to.Row(y);
    if (!row0 || !row1 || !dst) continue;
    for (int x = r.left; x < r.right; ++x) {
      int x0 = 0, x1 = 0, wx = 0;
      source(x, sw, x0, x1, wx);
      for (int c = 0; c < 4; ++c) {
        const int top = row0[4 * x0 + c] * (256 - wx) + row0[4 * x1 + c] * wx;
        const int bottom = row1[4 * x0 + c] * (256 - wx) + row1[4 * x1 + c] * wx;
        // Both weights are in 256ths, so the sum is in 65536ths; adding half before the shift
        // rounds to nearest.
        dst[4 * x + c] = static_cast<std::uint8_t>((top * (256 - wy) + bottom * wy + (1 << 15)) >> 16);
      }
    }
  }
}

}  // namespace vistello::app
