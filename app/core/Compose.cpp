/*
 * ComposeRect repaints one rectangle of the window face into the view. It cuts the rectangle to
 * the base picture and to the view, copies the base there, and then, only where the cut rectangle
 * meets them, draws the display and the buttons on top. The display is its background, then
 * indicator and digit glyphs cut from the digit strip, then an optional overlay; each button is
 * one cell of the button sheet, with the row picked by its state. Every blend goes through
 * BlendClipped, which trims the copy to the clip before calling BlendRect.
 */
#include "app/core/Compose.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vistello::app {
namespace {

constexpr int kOpaque = 255;

Rect SizeOf(const DirectBmp& bmp) { return {0, 0, bmp.Width(), bmp.Height()}; }

// BlendRect of `srcRect` to `dstRect` (top-left to top-left, the smaller size)
// for the pixels that fall inside `clip` only.
void BlendClipped(DirectBmp& dst, const Rect& dstRect, const DirectBmp& src, const Rect& srcRect, const Rect& clip) {
  // Sizes and edges are worked in 64 bits so that a rectangle near the int32 limits, or one moved
  // by a glyph shift, cannot overflow. The copy is as large as the smaller of the two rectangles,
  // and its right and bottom are then cut to the clip.
  const std::int64_t width = std::min(dstRect.Width(), srcRect.Width());
  const std::int64_t height = std::min(dstRect.Height(), srcRect.Height());
  const std::int64_t left = std::max<std::int64_t>(dstRect.left, clip.left);
  const std::int64_t top = std::max<std::int64_t>(dstRect.top, clip.top);
  const std::int64_t right = std::min<std::int64_t>(dstRect.left + width, clip.right);
  const std::int64_t bottom = std::min<std::int64_t>(dstRect.top + height, clip.bottom);
  // An empty or inverted source or destination also ends here, because its width or height is zero
  // or negative.
  if (left >= right || top >= bottom) return;
  // The source start moves in by as much as the clip pushed the destination in. Example: dstRect
  // {10,10,40,30}, srcRect {0,0,20,20}, clip {15,0,100,100} give the destination {15,10,30,30} and
  // the source {5,0,20,20}.
  const std::int64_t sx = srcRect.left + (left - dstRect.left);
  const std::int64_t sy = srcRect.top + (top - dstRect.top);
  // The values are clamped back into int32 range for Rect; after the clip they already lie between
  // two int32 edges.
  const auto at = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  BlendRect(dst, {at(left), at(top), at(right), at(bottom)}, src, kOpaque, false,
            {at(sx), at(sy), at(sx + (right - left)), at(sy + (bottom - top))});
}

// Binds the geometry, the digit strip, the target and the clip so that each glyph is one call; it
// holds references, so it lives only while ComposeDisplay runs.
class DisplayPainter {
 public:
  DisplayPainter(const Scene& scene, DirectBmp& back, const Rect& clip)
      : g_(scene.geometry), strip_(scene.pictures.Get(skin::SkinPicture::DigitStrip)), back_(back), clip_(clip) {}

  // Glyph `glyph` of the strip into cell `cell`, moved right by `shift` pixels.
  // Codes and cells outside the tables draw nothing: the model may come from
  // a settings file.
  void Glyph(int glyph, int cell, int shift = 0) {
    if (glyph < 0 || glyph >= skin::kGlyphRects || cell < 0 || cell >= skin::kCellRects) return;
    Rect dst = ToRect(g_.cells[static_cast<std::size_t>(cell)]);
    // A cell the skin leaves empty has no place on this face, so its glyph is skipped.
    if (dst.IsEmpty()) return;
    // Both edges move, so the width is kept; only the decimal point passes a shift.
    dst.left += shift;
    dst.right += shift;
    BlendClipped(back_, dst, strip_, ToRect(g_.glyphs[static_cast<std::size_t>(glyph)]), clip_);
  }

 private:
  const skin::SkinGeometry& g_;
  const DirectBmp& strip_;
  DirectBmp& back_;
  const Rect clip_;
};

// The order is background, indicators, digits, point, and then the overlay, so later layers blend
// over earlier ones.
void ComposeDisplay(const Scene& scene, DirectBmp& back, const Rect& clip) {
  const skin::SkinGeometry& g = scene.geometry;
  const CalculatorState& s = scene.state;
  const Rect display = ToRect(g.display);
  const DirectBmp& background = scene.pictures.Get(skin::SkinPicture::DisplayBackground);
  BlendClipped(back, display, background, SizeOf(background), clip);

  DisplayPainter paint(scene, back, clip);
  // The symbol code is also the glyph index, and its cell is found by its offset from kSymAdd:
  // symbol kSymAdd + 2 goes to cell kCellAdd + 2.
  if (s.inputSymbol != kSymNone) paint.Glyph(s.inputSymbol, s.inputSymbol - kSymAdd + skin::kCellAdd);
  if (s.minus) paint.Glyph(kGlyphMinus, skin::kCellMinus);
  if (s.errorFlag) paint.Glyph(kGlyphError, skin::kCellError);
  if (s.overflowRoundFlag) paint.Glyph(kGlyphOverflow, skin::kCellOverflow);
  // The memory indicator needs both a memory cell in the skin and a nonzero first element of
  // memVal.
  if (g.memoryCell && s.memVal[0] != 0) paint.Glyph(kGlyphMemory, skin::kCellMemory);
  // The clamp keeps l inside both the state's cells array and the skin's digit cells, even when
  // digitCount is negative or too large.
  const int digits = std::clamp(scene.digitCount, 0, std::min<int>(skin::kMaxDigits, kCellCount));
  for (int l = 0; l < digits; ++l) {
    const std::uint8_t cell = s.cells[static_cast<std::size_t>(l)];
    // The cell value is itself the glyph index; kBlankCell leaves the background showing.
    if (cell != kBlankCell) paint.Glyph(cell, skin::kCellFirstDigit + l);
  }
  // The point sits in digit cell fpClmn and is moved right by the skin's pointShift.
  if (s.fpFlag) paint.Glyph(kGlyphPoint, skin::kCellFirstDigit + s.fpClmn, g.pointShift);

  // The overlay, when the skin has one, lies over everything else of the display.
  if (g.hasOverlay) {
    const DirectBmp& overlay = scene.pictures.Get(skin::SkinPicture::DisplayOverlay);
    BlendClipped(back, display, overlay, SizeOf(overlay), clip);
  }
}

// Each state has its own row on the sheet, one slot high: with a slot 30 pixels high, state value
// 2 reads from SheetY + 60.
void ComposeButtons(const Scene& scene, DirectBmp& back, const Rect& rect) {
  const DirectBmp& sheet = scene.pictures.Get(skin::SkinPicture::ButtonSheet);
  // The clamp keeps code inside the buttons array, which holds kMaxSlots entries.
  const int slots = std::clamp(scene.geometry.slotCount, 0, skin::kMaxSlots);
  for (int code = 0; code < slots; ++code) {
    const skin::ButtonEntry& b = scene.buttons[static_cast<std::size_t>(code)];
    if (!b.present) continue;
    const Rect dst = ToRect(b.rect);
    // Buttons that lie wholly outside the repaint are skipped before any work is done.
    if (!Meets(dst, rect)) continue;
    const int row = static_cast<int>(b.state);
    const int w = b.slot.Width();
    const int h = b.slot.Height();
    const int x = b.slot.SheetX();
    const int y = b.slot.SheetY() + row * h;
    BlendClipped(back, dst, sheet, Rect{x, y, x + w, y + h}, rect);
  }
}

}  // namespace

// The result is inverted rather than zero when the rectangles do not meet, so callers test it with
// IsEmpty.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void ComposeRect(const Scene& scene, DirectBmp& view, const Rect& rect) {
  const skin::SkinGeometry& g = scene.geometry;
  // The face ends where the base picture (and the view) ends.
  const Rect clip = Intersect(Intersect(rect, ToRect(g.base)), {0, 0, view.Width(), view.Height()});
  // Nothing of the rectangle lies on both the base and the view.
  if (clip.IsEmpty()) return;
  // The base is copied rather than blended, so every pixel of the clip is reset before the layers
  // are blended onto it.
  CopyRect(view, clip, scene.pictures.Get(skin::SkinPicture::Base), clip);
  if (Meets(clip, ToRect(g.display))) ComposeDisplay(scene, view, clip);
  if (Meets(clip, ToRect(g.buttonArea))) ComposeButtons(scene, view, clip);
}

}  // namespace vistello::app
