#include "app/core/Compose.h"

#include <algorithm>

namespace vistello::app {
namespace {

constexpr int kOpaque = 255;

Rect SizeOf(const DirectBmp& bmp) { return {0, 0, bmp.Width(), bmp.Height()}; }

class DisplayPainter {
 public:
  DisplayPainter(const Scene& scene, DirectBmp& back)
      : g_(scene.geometry), strip_(scene.pictures.Get(skin::SkinPicture::DigitStrip)), back_(back) {}

  // Glyph `glyph` of the strip into cell `cell`, moved right by `shift` pixels.
  // Codes and cells outside the tables draw nothing: the model may come from
  // a settings file.
  void Glyph(int glyph, int cell, int shift = 0) {
    if (glyph < 0 || glyph >= skin::kGlyphRects || cell < 0 || cell >= skin::kCellRects) return;
    Rect dst = ToRect(g_.cells[static_cast<std::size_t>(cell)]);
    if (dst.IsEmpty()) return;
    dst.left += shift;
    dst.right += shift;
    BlendRect(back_, dst, strip_, kOpaque, false, ToRect(g_.glyphs[static_cast<std::size_t>(glyph)]));
  }

 private:
  const skin::SkinGeometry& g_;
  const DirectBmp& strip_;
  DirectBmp& back_;
};

void ComposeDisplay(const Scene& scene, DirectBmp& back) {
  const skin::SkinGeometry& g = scene.geometry;
  const CalculatorState& s = scene.state;
  const Rect display = ToRect(g.display);
  const DirectBmp& background = scene.pictures.Get(skin::SkinPicture::DisplayBackground);
  BlendRect(back, display, background, kOpaque, false, SizeOf(background));

  DisplayPainter paint(scene, back);
  if (s.inputSymbol != kSymNone) paint.Glyph(s.inputSymbol, s.inputSymbol - kSymAdd + skin::kCellAdd);
  if (s.minus) paint.Glyph(kGlyphMinus, skin::kCellMinus);
  if (s.errorFlag) paint.Glyph(kGlyphError, skin::kCellError);
  if (s.overflowRoundFlag) paint.Glyph(kGlyphOverflow, skin::kCellOverflow);
  if (g.memoryCell && s.memVal[0] != 0) paint.Glyph(kGlyphMemory, skin::kCellMemory);
  const int digits = std::clamp(scene.digitCount, 0, std::min<int>(skin::kMaxDigits, kCellCount));
  for (int l = 0; l < digits; ++l) {
    const std::uint8_t cell = s.cells[static_cast<std::size_t>(l)];
    if (cell != kBlankCell) paint.Glyph(cell, skin::kCellFirstDigit + l);
  }
  if (s.fpFlag) paint.Glyph(kGlyphPoint, skin::kCellFirstDigit + s.fpClmn, g.pointShift);

  // The overlay, when the skin has one, lies over everything else of the display.
  if (g.hasOverlay) {
    const DirectBmp& overlay = scene.pictures.Get(skin::SkinPicture::DisplayOverlay);
    BlendRect(back, display, overlay, kOpaque, false, SizeOf(overlay));
  }
}

void ComposeButtons(const Scene& scene, DirectBmp& back, const Rect& rect) {
  const DirectBmp& sheet = scene.pictures.Get(skin::SkinPicture::ButtonSheet);
  const int slots = std::clamp(scene.geometry.slotCount, 0, skin::kMaxSlots);
  for (int code = 0; code < slots; ++code) {
    const skin::ButtonEntry& b = scene.buttons[static_cast<std::size_t>(code)];
    if (!b.present) continue;
    const Rect dst = ToRect(b.rect);
    if (!Meets(dst, rect)) continue;
    const int row = static_cast<int>(b.state);
    const int w = b.slot.Width();
    const int h = b.slot.Height();
    const int x = b.slot.SheetX();
    const int y = b.slot.SheetY() + row * h;
    BlendRect(back, dst, sheet, kOpaque, false, Rect{x, y, x + w, y + h});
  }
}

}  // namespace

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void ComposeBack(const Scene& scene, DirectBmp& back, const Rect& rect) {
  const skin::SkinGeometry& g = scene.geometry;
  const Rect onBase = Intersect(rect, ToRect(g.base));
  if (!onBase.IsEmpty()) CopyRect(back, onBase, scene.pictures.Get(skin::SkinPicture::Base), onBase);
  if (Meets(rect, ToRect(g.display))) ComposeDisplay(scene, back);
  if (Meets(rect, ToRect(g.buttonArea))) ComposeButtons(scene, back, rect);
}

void ComposeRect(const Scene& scene, DirectBmp& back, DirectBmp& view, const Rect& rect) {
  ComposeBack(scene, back, rect);
  CopyRect(view, rect, back, rect);
}

}  // namespace vistello::app
