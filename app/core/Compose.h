// Composition of the window face: the skin's pictures, the button states and
// the display model blended into the back buffer, then copied to the view of
// the composition surface. Every repaint is a rectangle of the window.
#pragma once

#include <array>

#include "engine/Calculator.h"
#include "render/DirectBmp.h"
#include "render/Rect.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"

namespace vistello::app {

constexpr Rect ToRect(const skin::SkinRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The common part of two rectangles; empty (IsEmpty) when they do not meet.
Rect Intersect(const Rect& a, const Rect& b);
inline bool Meets(const Rect& a, const Rect& b) { return !Intersect(a, b).IsEmpty(); }

// What a repaint draws from.
struct Scene {
  const skin::SkinGeometry& geometry;
  const std::array<skin::ButtonEntry, skin::kMaxSlots>& buttons;
  const skin::SkinPictureSet& pictures;
  const CalculatorState& state;
  int digitCount = 0;  // digit cells in use
};

// The back buffer's `rect`: base, then (when `rect` meets them) the whole
// display and the buttons that meet `rect`.
void ComposeBack(const Scene& scene, DirectBmp& back, const Rect& rect);

// ComposeBack, then `rect` of the back buffer into `view`.
void ComposeRect(const Scene& scene, DirectBmp& back, DirectBmp& view, const Rect& rect);

}  // namespace vistello::app
