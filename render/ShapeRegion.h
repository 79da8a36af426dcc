// The window shape for window systems without per-pixel alpha: the rectangles covering
// the pixels of a 32-bit picture whose alpha is at least kShapeKeepAlpha.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/DirectBmp.h"
#include "render/Rect.h"

namespace vistello {

inline constexpr uint8_t kShapeKeepAlpha = 240;

// One bit per pixel, most significant bit first; 1 = cut away, 0 = kept. Rows hold
// ceiling(width / 8) bytes raised to a multiple of 4; unused bits and padding bytes are 0.
struct ShapeMask {
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  std::vector<uint8_t> bits;
};

// Fails (nullopt) for a bitmap that is not 32-bit or has no pixels, or when memory runs out.
std::optional<ShapeMask> BuildShapeMask(const DirectBmp& bmp);

// Walks the mask into rectangles (taken bytes are marked in `mask`), each clipped to
// (0, 0, width, height); their union is the kept area.
std::vector<Rect> WalkShapeMask(ShapeMask& mask);

// Both steps; nullopt means no region can be made (the window keeps its previous one).
std::optional<std::vector<Rect>> BuildShapeRects(const DirectBmp& bmp);

// The same kept area in one pass over the alpha bytes, in the banded form that window
// systems store regions in (X11 and Win32 region data take it as it stands, without
// a union per rectangle): sorted by top, then left; the rectangles of one band share
// top and bottom, never touch side by side, and a band differs from the one just above.
// Nullopt as for BuildShapeRects.
std::optional<std::vector<Rect>> BuildShapeBands(const DirectBmp& bmp);

}  // namespace vistello
