// Composition of the window face: the skin's pictures, the button states and
// the display model blended straight into the view of the composition
// surface, clipped to the rectangle repainted. Every repaint is a rectangle
// of the window; every pixel of it is composed afresh from the base up, so
// no buffer of its own is kept between repaints.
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

// `rect` of the face into `view`: the base, then the display and the buttons
// that meet `rect`, each cut to `rect`; nothing outside `rect` changes.
void ComposeRect(const Scene& scene, DirectBmp& view, const Rect& rect);

}  // namespace vistello::app
