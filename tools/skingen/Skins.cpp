/*
 * Builds the complete skin packages for three fixed designs. For each design one Layout is
 * computed and shared by every picture it renders (base, button sheet, glyph strip, display,
 * optional overlay) and by the skin.ini description, so the coordinates the description states
 * always match the pixels drawn. Key sounds are synthesised per key kind, and the description
 * names their files. GenerateAll writes init.ini and the about picture first and then each skin
 * folder, stopping at the first failed write with the reason left in `error`. The position of a
 * key in SkinDesign::keys links PlaceKeys, ButtonSheet, Description and Face, which all index keys
 * and placements by the same number.
 */
#include "Skins.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "Painting.h"
#include "Sounds.h"
#include "engine/ButtonCodes.h"
#include "engine/Calculator.h"
#include "skin/SkinRecord.h"

namespace skingen {
namespace {

using enum vistello::ButtonCode;
using enum vistello::Glyph;
using enum vistello::OperatorSymbol;

// Indexes both Palette::keys and SkinDesign::sounds. Count only sizes those arrays, so a new kind
// must go before it, and every design must then give that kind colours and a sound set.
enum class KeyKind { Digit, Operator, Function, Equals, Clear, Count };

// One key of a design. KeyRect places it from its grid cell and spans, and its kind chooses the
// colours, the label size and the sound set.
struct KeyDef {
  vistello::ButtonCode code;
  const char* section;  // the description's button name
  const char* label;    // label strokes (see LabelPath)
  const char* keys;     // key characters as the description writes them
  // col and row are grid positions counted in keys, and spans count keys covered. Each extra key
  // of span adds one gap, so Glass's equals with colSpan 2 is 2*62+8 = 132 pixels wide.
  int col, row, colSpan, rowSpan;
  KeyKind kind;
};

struct KeyColours {
  QColor top, bottom, label;
};

// All colours of one design. The core and rim gradients make up the body, the lcd and ink colours
// the display, and ghost is the faint colour of unlit segments.
struct Palette {
  QColor coreTop, coreBottom;  // alpha at least 240: the shape kept without compositing
  QColor rimTop, rimBottom;    // the translucent glass rim
  QColor lcdFrame, lcdTop, lcdBottom, ink, ghost;
  // When set, DigitStrip puts each glyph over a blurred copy of itself.
  bool glow = false;
  // Each entry holds the top and bottom gradient stops and the label colour for one KeyKind,
  // indexed by static_cast<int>(kind).
  std::array<KeyColours, static_cast<int>(KeyKind::Count)> keys;
  QColor hover;
};

// name prefixes the wave files of one key kind, and variants is how many files are written, each a
// slightly shifted copy of click. With 0 variants nothing is written and the buttons' sounds line
// stays empty.
struct SoundSet {
  const char* name;
  int variants;
  Click click;
};

// Every parameter of one skin. glyphs sets the glyph strip's cell count, passed to GlyphPath as
// codes 0 to glyphs-1. digits must keep 12 + digits within Layout::cells, which holds 36 entries.
struct SkinDesign {
  std::string folder;
  std::string name;
  std::string nameEn;
  // zeroKeys, hover and doubleClear only pass through to the [skin] section. digits also sizes the
  // layout.
  int digits, glyphs, zeroKeys, hover, doubleClear;
  int cols, rows, keyW, keyH, gap;
  // shadow, rim and pad together give the margin MakeLayout keeps around the display and the key
  // grid.
  int shadow, rim, pad, radius, keyRadius;
  int maxCellW;
  // Glyph cell height over width.
  double cellAspect;
  bool overlay, jpegDisplay;
  // Copied unchanged into the [pack] section.
  int recordMode, pictureMode, soundMode;
  Palette pal;
  std::array<SoundSet, static_cast<int>(KeyKind::Count)> sounds;
  std::vector<KeyDef> keys;
};

// Geometry every picture and the description share.
struct Layout {
  // Size of the base picture. body is the rounded body outline, inset by the shadow margin on
  // every side.
  int width, height;
  QRectF body;
  // The display rectangle in base picture coordinates. The display and overlay pictures have
  // exactly this size.
  int dispX, dispY, dispW, dispH;
  // band is the height of the indicator strip above the digits.
  int cellW, cellH, band;
  int digitsY;
  // As MakeLayout fills them and Description names them: 0-3 hold the operator indicators, 4 the
  // minus, 5 error, 6 overflow, kCellMemory the memory mark, and 12 onward the digits from left to
  // right. Indices never assigned stay at (0, 0).
  std::array<QPoint, 36> cells{};  // relative to the display
  // Bounds of the key grid in base picture coordinates. KeyRect results are relative to areaLeft
  // and areaTop.
  int areaLeft, areaTop, areaRight, areaBottom;
  // Horizontal offset of the decimal point from its digit cell. It is used for the ghost points
  // and written as point_shift.
  int pointShift;
  SegmentStyle seg;
};

// Worked for Glass: gridW = 4*62+3*8 = 272, gridH = 7*44+6*8 = 356, margin p = 8+7+8 = 23.
Layout MakeLayout(const SkinDesign& s) {
  Layout l{};
  const int gridW = s.cols * s.keyW + (s.cols - 1) * s.gap;
  const int gridH = s.rows * s.keyH + (s.rows - 1) * s.gap;
  const int p = s.shadow + s.rim + s.pad;
  // The grid width less 16 px of slack is shared by the digit cells plus one more cell for the
  // minus sign; integer division rounds down. For Glass min(20, 256/13 = 19) gives 19, so cellH =
  // lround(33.25) = 33 and band = max(9, lround(8.91)) = 9.
  l.cellW = std::min(s.maxCellW, (gridW - 16) / (s.digits + 1));
  l.cellH = static_cast<int>(std::lround(l.cellW * s.cellAspect));
  l.band = std::max(9, static_cast<int>(std::lround(l.cellH * 0.27)));
  l.dispX = p;
  l.dispY = p;
  l.dispW = gridW;
  // Digits sit under the indicator band, after a 4 px top margin and 3 px of space, and 5 px stay
  // below them. For Glass digitsY = 16 and dispH = 16+33+5 = 54.
  l.digitsY = 4 + l.band + 3;
  l.dispH = l.digitsY + l.cellH + 5;
  // Indicators along the top: error and overflow at the left, the operators at the right.
  const int right = l.dispW - 8;
  // The four operator marks take the last four cells, ending 8 px before the display's right edge.
  // For Glass right = 264, so add starts at x 188 and divide at 245.
  for (int k = 0; k < 4; ++k) l.cells[k] = QPoint(right - (4 - k) * l.cellW, 3);
  l.cells[5] = QPoint(8, 3);
  l.cells[6] = QPoint(8 + l.cellW, 3);
  l.cells[vistello::skin::kCellMemory] = QPoint(8 + 2 * l.cellW, 3);
  // Digits are right-aligned, with the last cell ending at `right`. For Glass the first of 12
  // cells starts at 264-12*19 = 36.
  for (int d = 0; d < s.digits; ++d) l.cells[12 + d] = QPoint(right - (s.digits - d) * l.cellW, l.digitsY);
  // The minus sign sits one cell left of the first digit, at x 17 for Glass.
  l.cells[4] = QPoint(right - (s.digits + 1) * l.cellW, l.digitsY);
  l.areaLeft = p;
  // The key grid starts one gap plus 4 px below the display: 23+54+8+4 = 89 for Glass, with its
  // bottom at 89+356 = 445.
  l.areaTop = p + l.dispH + s.gap + 4;
  l.areaRight = l.areaLeft + gridW;
  l.areaBottom = l.areaTop + gridH;
  // Glass comes to 318 x 468, and its body rectangle to (8, 8, 302, 452).
  l.width = 2 * p + gridW;
  l.height = l.areaBottom + p;
  l.body = QRectF(s.shadow, s.shadow, l.width - 2 * s.shadow, l.height - 2 * s.shadow);
  // Segment thickness follows the cell width but is at least 2 px. Glass gets 2.85, with margins
  // round(2.28) = 2 and round(4.56) = 5.
  l.seg.thickness = std::max(2.0, l.cellW * 0.15);
  l.seg.marginLeft = std::round(l.cellW * 0.12);
  l.seg.marginRight = std::round(l.cellW * 0.24);
  l.seg.marginTop = 1;
  l.seg.marginBottom = 2;
  l.seg.gap = 0.6;
  l.seg.skew = 0.05;
  l.pointShift = 1;
  return l;
}

// Key rectangle relative to the button area. Each grid step is one key plus one gap, and spans add
// (span-1) gaps. Midnight's equals at col 4, row 3 with rowSpan 3 comes to x 4*52 = 208, y 3*44 =
// 132, size 46 x 126.
QRect KeyRect(const SkinDesign& s, const KeyDef& k) {
  return QRect(k.col * (s.keyW + s.gap), k.row * (s.keyH + s.gap), k.colSpan * s.keyW + (k.colSpan - 1) * s.gap,
               k.rowSpan * s.keyH + (k.rowSpan - 1) * s.gap);
}

// Rounded rectangle with the same radius in x and y, given in pixels (Qt's default absolute size
// mode).
QPainterPath Rounded(const QRectF& r, double radius) {
  QPainterPath p;
  p.addRoundedRect(r, radius, radius);
  return p;
}

// ---- pictures ----

QImage BasePicture(const SkinDesign& s, const Layout& l) {
  // Builds the window body in four layers, in order: the shadow, the translucent rim over the
  // whole body, the near-opaque core inset by rim, and the recess the display picture later sits
  // in.
  QImage img = NewPicture(l.width, l.height);
  const QPainterPath body = Rounded(l.body, s.radius);
  {
    // A soft shadow, only outside the body so the translucent rim stays clear.
    QImage shade = NewPicture(l.width, l.height);
    QPainter sp(&shade);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.fillPath(Rounded(l.body.translated(0, 2), s.radius), QColor(0, 0, 0, 120));
    // The shade painter must end before Blur reads the picture and before shade is replaced by the
    // blurred copy.
    sp.end();
    shade = Blur(shade, 2);
    // Scoped to this block so that it ends before the second painter below opens on the same
    // image, since a picture may have only one active painter.
    QPainter p(&img);
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, l.width, l.height));
    p.setClipPath(outside.subtracted(body));
    p.drawImage(0, 0, shade);
  }
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient rim(0, l.body.top(), 0, l.body.bottom());
  rim.setColorAt(0, s.pal.rimTop);
  rim.setColorAt(1, s.pal.rimBottom);
  // The rim gradient covers the whole body. The core drawn next hides all of it except a ring rim
  // pixels wide, and only that ring stays translucent.
  p.fillPath(body, rim);
  QLinearGradient edge(0, l.body.top(), 0, l.body.bottom());
  edge.setColorAt(0, QColor(255, 255, 255, 150));
  edge.setColorAt(0.5, QColor(255, 255, 255, 40));
  edge.setColorAt(1, QColor(255, 255, 255, 70));
  // Insetting by half a pixel puts the 1 px pen on pixel centres, so the edge highlight is one
  // crisp pixel, brightest at the top.
  p.strokePath(Rounded(l.body.adjusted(0.5, 0.5, -0.5, -0.5), s.radius - 0.5), QPen(QBrush(edge), 1));

  const QRectF coreRect = l.body.adjusted(s.rim, s.rim, -s.rim, -s.rim);
  // The core radius shrinks with the rim so the two outlines stay roughly concentric, with a floor
  // of 4: Glass 26-4.9 = 21.1, Midnight 18-4.2 = 13.8.
  const double coreRadius = std::max(4.0, s.radius - s.rim * 0.7);
  const QPainterPath core = Rounded(coreRect, coreRadius);
  QLinearGradient fill(0, coreRect.top(), 0, coreRect.bottom());
  fill.setColorAt(0, s.pal.coreTop);
  fill.setColorAt(1, s.pal.coreBottom);
  p.fillPath(core, fill);
  // A sheen over the upper part of the face.
  p.save();
  p.setClipPath(core);
  // The gradient centre lies 20% of the core's height above its top, with a radius of 0.9 of its
  // width, so only the upper face picks up white. The clip keeps it off the rim.
  QRadialGradient sheen(coreRect.center().x(), coreRect.top() - coreRect.height() * 0.2, coreRect.width() * 0.9);
  sheen.setColorAt(0, QColor(255, 255, 255, 40));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(coreRect, sheen);
  p.restore();
  // A dark line just outside the core and a light line just inside it form a bevel between core
  // and rim.
  p.strokePath(Rounded(coreRect.adjusted(-0.5, -0.5, 0.5, 0.5), coreRadius + 0.5),
               QPen(WithAlpha(Mix(s.pal.coreBottom, Qt::black, 0.45), 140), 1));
  p.strokePath(Rounded(coreRect.adjusted(0.5, 0.5, -0.5, -0.5), coreRadius - 0.5), QPen(QColor(255, 255, 255, 70), 1));
  // A recess around the display.
  const QRectF well(l.dispX - 3, l.dispY - 3, l.dispW + 6, l.dispH + 6);
  QLinearGradient wellFill(0, well.top(), 0, well.bottom());
  // Both stops are forced to alpha 255 so the recess is opaque. It is 3 px larger than the display
  // on each side, so it shows as a darker-top, lighter-bottom border around the display picture.
  wellFill.setColorAt(0, WithAlpha(Mix(s.pal.coreTop, Qt::black, 0.25), 255));
  wellFill.setColorAt(1, WithAlpha(Mix(s.pal.coreBottom, Qt::white, 0.35), 255));
  p.fillPath(Rounded(well, 7), wellFill);
  p.end();
  return img;
}

void FillGhosts(QPainter& p, const SkinDesign& s, const Layout& l) {
  // 0x7F sets all seven segment bits. Every digit cell gets a full eight plus its point in the
  // ghost colour, so unlit segments stay faintly visible.
  const QPainterPath eight = SegmentPath(0x7F, l.cellW, l.cellH, l.seg);
  const QPainterPath point = PointPath(l.cellW, l.cellH, l.seg);
  for (int d = 0; d < s.digits; ++d) {
    const QPointF at = l.cells[12 + d];
    p.fillPath(eight.translated(at), s.pal.ghost);
    // Shifted by pointShift, the same offset skin.ini gives as point_shift.
    p.fillPath(point.translated(at + QPointF(l.pointShift, 0)), s.pal.ghost);
  }
  // 0x40 is bit 6, the middle segment alone: the ghost of the minus sign.
  p.fillPath(SegmentPath(0x40, l.cellW, l.cellH, l.seg).translated(l.cells[4]), s.pal.ghost);
}

QImage DisplayPicture(const SkinDesign& s, const Layout& l) {
  // Picture the size of the display. The cell positions are relative to its top-left, so ghosts go
  // in without offset.
  QImage img = NewPicture(l.dispW, l.dispH);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(0, 0, l.dispW, l.dispH);
  // A display saved as JPEG keeps no alpha. It gets square corners, and the whole rectangle is
  // filled with the frame colour first, so no transparent pixel remains. Otherwise corners of
  // radius 5 stay transparent.
  const double r = s.jpegDisplay ? 0 : 5;
  if (s.jpegDisplay) p.fillRect(all, s.pal.lcdFrame);
  p.fillPath(Rounded(all, r), s.pal.lcdFrame);
  // A 2 px frame border. The inner radius is r-2, clamped at 0 for the square JPEG case.
  const QRectF inner = all.adjusted(2, 2, -2, -2);
  const QPainterPath innerPath = Rounded(inner, std::max(0.0, r - 2));
  QLinearGradient lcd(0, inner.top(), 0, inner.bottom());
  lcd.setColorAt(0, s.pal.lcdTop);
  lcd.setColorAt(1, s.pal.lcdBottom);
  p.fillPath(innerPath, lcd);
  p.save();
  p.setClipPath(innerPath);
  // A 6 px shadow fading down from the top of the glass.
  QLinearGradient shade(0, inner.top(), 0, inner.top() + 6);
  shade.setColorAt(0, QColor(0, 0, 0, 70));
  shade.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(QRectF(inner.left(), inner.top(), inner.width(), 6), shade);
  // Drawn inside the save/restore, so the ghosts are clipped to the inner glass and never cover
  // the frame.
  FillGhosts(p, s, l);
  p.restore();
  p.end();
  return img;
}

// Glare drawn over the display and its digits; Face draws it last. It is a quadrilateral from the
// left edge to 52% of the width at the top and 36% at the bottom (141.44 and 97.92 px for Glass),
// fading from alpha 60 to 6, plus a 1 px line near the top.
QImage OverlayPicture(const Layout& l) {
  QImage img = NewPicture(l.dispW, l.dispH);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF inner(2, 2, l.dispW - 4, l.dispH - 4);
  p.setClipPath(Rounded(inner, 3));
  QPolygonF band{{0, 0}, {l.dispW * 0.52, 0}, {l.dispW * 0.36, static_cast<double>(l.dispH)}, {0, static_cast<double>(l.dispH)}};
  QLinearGradient g(0, 0, l.dispW * 0.5, l.dispH);
  g.setColorAt(0, QColor(255, 255, 255, 60));
  g.setColorAt(1, QColor(255, 255, 255, 6));
  QPainterPath bandPath;
  bandPath.addPolygon(band);
  p.fillPath(bandPath, g);
  p.fillRect(QRectF(2, 2.5, l.dispW - 4, 1), QColor(255, 255, 255, 90));
  p.end();
  return img;
}

// The glyph of `code` in a cell of its own, or an empty path.
QPainterPath GlyphPath(int code, const Layout& l) {
  // Every path uses cell coordinates at the origin. DigitStrip moves cell g to x = g*cellW.
  const double w = l.cellW, h = l.cellH;
  static const char kHex[] = "0123456789AbCdEF";
  // Codes 0 to 15 map through kHex to the characters SegmentMask draws.
  if (code >= 0 && code <= 15) return SegmentPath(SegmentMask(kHex[code]), w, h, l.seg);
  if (code == kGlyphPoint) return PointPath(w, h, l.seg);
  if (code == kGlyphMinus) return SegmentPath(SegmentMask('-'), w, h, l.seg);
  if (code == kGlyphE) return SegmentPath(SegmentMask('E'), w, h, l.seg);
  // Both exponent glyphs share ExponentPath, and the flag picks the plus form.
  if (code == kGlyphEPlus || code == kGlyphEMinus) return ExponentPath(code == kGlyphEPlus, w, h, l.seg);
  if (code == kGlyphInfinity) return InfinityPath(w, h, l.seg);
  // Indicators: small marks in the band at the top of the cell.
  const double b = l.band;
  // Indicator sizes follow the band. For Glass (band 9) the centre is (9.5, 5), the bar thickness
  // max(1.5, 1.53) = 1.53 and the bar length 7.02.
  const QPointF c(w / 2, b / 2 + 0.5);
  const double t = std::max(1.5, b * 0.17);
  const double s = b * 0.78;
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  // An s by t rectangle centred on the origin. The transform rotates it first and then moves it to
  // c, so it turns about its own centre.
  auto bar = [&](double angle) {
    QPainterPath r;
    r.addRect(QRectF(-s / 2, -t / 2, s, t));
    return QTransform().translate(c.x(), c.y()).rotate(angle).map(r);
  };
  auto dot = [&](double dy) {
    QPainterPath d;
    d.addEllipse(QPointF(c.x(), c.y() + dy), t * 0.75, t * 0.75);
    return d;
  };
  switch (code) {
    case kSymAdd: return bar(0).united(bar(90));
    case kSymSubtract: return bar(0);
    case kSymMultiply: return bar(45).united(bar(-45));
    // The divide dots sit 0.36 s above and below the bar (about 2.53 px for Glass), with radius
    // 0.75 t.
    case kSymDivide: return bar(0).united(dot(-s * 0.36)).united(dot(s * 0.36));
    case kGlyphError: {
      // A small E with no margins or skew, 0.62 band wide and band-3 high (5.58 x 6 for Glass),
      // centred in a rounded frame 1.1 band wide.
      SegmentStyle e;
      e.thickness = std::max(1.4, b * 0.15);
      e.marginLeft = e.marginRight = 0;
      e.marginTop = e.marginBottom = 0;
      e.gap = 0.3;
      e.skew = 0;
      const double ew = b * 0.62;
      QPainterPath frame;
      frame.addRoundedRect(QRectF(c.x() - b * 0.55, 0.5, b * 1.1, b), 2, 2);
      QPainterPathStroker st;
      st.setWidth(1);
      // createStroke turns the frame outline into a 1 px ring that can be filled, so DigitStrip's
      // fill draws an outline rather than a solid box.
      return st.createStroke(frame).united(SegmentPath(SegmentMask('E'), ew, b - 3, e).translated(c.x() - ew / 2, 2));
    }
    case kGlyphMemory: {
      QPainterPathStroker st;
      st.setWidth(t);
      st.setCapStyle(Qt::RoundCap);
      st.setJoinStyle(Qt::RoundJoin);
      // LabelPath returns centre lines. The stroker widens them to t with round ends, so the mark
      // can be filled like every other glyph.
      return st.createStroke(LabelPath(QStringLiteral("M"), s, c));
    }
    case kGlyphOverflow: {
      // Filled triangle with its apex at the top centre and a base 1.2 band wide along the band's
      // bottom.
      QPolygonF tri{{c.x(), 0.5}, {c.x() + b * 0.6, b}, {c.x() - b * 0.6, b}};
      path.addPolygon(tri);
      path.closeSubpath();
      return path;
    }
    // Any other code yields an empty path, and DigitStrip leaves that cell transparent.
    default: return path;
  }
}

QImage DigitStrip(const SkinDesign& s, const Layout& l) {
  // One row of cells, with glyph code g in cell g: 32*19 = 608 x 33 px for Glass.
  QImage strip = NewPicture(l.cellW * s.glyphs, l.cellH);
  QPainter p(&strip);
  for (int g = 0; g < s.glyphs; ++g) {
    const QPainterPath path = GlyphPath(g, l);
    if (path.isEmpty()) continue;
    // Each glyph gets its own picture, so its glow blur cannot spread into the neighbouring cells.
    QImage cell = NewPicture(l.cellW, l.cellH);
    QPainter cp(&cell);
    cp.setRenderHint(QPainter::Antialiasing);
    cp.fillPath(path, s.pal.ink);
    cp.end();
    if (s.pal.glow) {
      // Blur returns a new picture. The sharp glyph is then drawn over it, which leaves a soft
      // halo around the strokes.
      QImage glow = Blur(cell, 2);
      QPainter gp(&glow);
      gp.setCompositionMode(QPainter::CompositionMode_SourceOver);
      gp.drawImage(0, 0, cell);
      gp.end();
      cell = glow;
    }
    p.drawImage(g * l.cellW, 0, cell);
  }
  p.end();
  return strip;
}

// Draws one key state into r, which is the key's full rectangle. State 0 is the normal picture.
// State 1 lightens the face and adds a ring in the hover colour. State 2 is sunken: no drop
// shadow, the gradient reversed and darkened, an inner shadow, and the label 1 px lower.
void DrawKey(QPainter& p, const SkinDesign& s, const KeyDef& k, QRectF r, int state) {
  const KeyColours& c = s.pal.keys[static_cast<int>(k.kind)];
  // The face is 1 px inside on each side and 2 px at the bottom, which leaves room for the drop
  // shadows.
  const QRectF face = r.adjusted(1, 1, -1, -2);
  // Capping the radius at height/2.4 keeps short keys from turning into pills. A 44 px Glass key
  // has a 41 px face, so the cap is 17.08 and keyRadius 10 wins.
  const double radius = std::min<double>(s.keyRadius, face.height() / 2.4);
  const QPainterPath facePath = Rounded(face, radius);
  if (state != 2) {
    p.fillPath(Rounded(face.translated(0, 1.5), radius), QColor(0, 0, 0, 45));
    p.fillPath(Rounded(face.translated(0, 0.7), radius), QColor(0, 0, 0, 35));
  }
  QColor top = c.top, bottom = c.bottom;
  if (state == 1) top = Mix(top, Qt::white, 0.18), bottom = Mix(bottom, Qt::white, 0.14);
  // The stops are swapped before darkening, so the pressed face is lit from below.
  if (state == 2) std::swap(top, bottom), top = Mix(top, Qt::black, 0.12), bottom = Mix(bottom, Qt::black, 0.08);
  QLinearGradient g(0, face.top(), 0, face.bottom());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillPath(facePath, g);
  if (state == 2) {
    p.save();
    p.setClipPath(facePath);
    QLinearGradient inner(0, face.top(), 0, face.top() + 5);
    inner.setColorAt(0, QColor(0, 0, 0, 60));
    inner.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(face.left(), face.top(), face.width(), 5), inner);
    p.restore();
  } else {
    // The top highlight ring, fading out by mid-height, is drawn only on raised states.
    QLinearGradient hi(0, face.top(), 0, face.center().y());
    hi.setColorAt(0, QColor(255, 255, 255, 120));
    hi.setColorAt(1, QColor(255, 255, 255, 0));
    p.strokePath(Rounded(face.adjusted(1, 1, -1, -1), radius - 1), QPen(QBrush(hi), 1));
  }
  // The outline darkens the kind's own bottom colour, not the state-adjusted one, so it is the
  // same in all three states.
  p.strokePath(Rounded(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5), QPen(WithAlpha(Mix(c.bottom, Qt::black, 0.4), 150), 1));
  if (state == 1) p.strokePath(Rounded(face.adjusted(1, 1, -1, -1), radius - 1), QPen(WithAlpha(s.pal.hover, 170), 1.5));

  const QString label = QString::fromLatin1(k.label);
  // unit is the key height, unless the key is narrower than that height divided by 0.9. A Glass
  // digit gets min(44, 55.8) = 44, so "7" is 15.84 px high, "MC" 11.88 and "%" 13.64.
  const double unit = std::min<double>(s.keyH, r.width() * 0.9);
  const bool large = k.kind == KeyKind::Digit || k.kind == KeyKind::Equals;
  const double h = label.size() > 1 ? unit * 0.27 : unit * (large ? 0.36 : 0.31);
  const QPointF centre = face.center() + QPointF(0, state == 2 ? 1 : 0);
  QPen pen(c.label, LabelStroke(h), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.strokePath(LabelPath(label, h, centre), pen);
}

struct SheetPlace {
  int x, y;
};

// Shelves of keys, each key's three states stacked.
std::vector<SheetPlace> PlaceKeys(const SkinDesign& s, int& width, int& height) {
  // Packs keys onto shelves no wider than four keys plus 8 px, and returns each key's top-left in
  // the sheet, with width and height as the sheet's size. Glass wraps after four 62 px keys (a
  // fifth would reach 310 > 256), and its last shelf of %, < and the 132 px equals ends exactly at
  // 256, giving a 256 x 924 sheet.
  std::vector<SheetPlace> places;
  const int maxWidth = 4 * s.keyW + 8;
  int x = 0, y = 0, shelf = 0;
  width = 0;
  for (const KeyDef& k : s.keys) {
    const QRect r = KeyRect(s, k);
    // Requiring x > 0 means a key wider than the limit still opens a shelf of its own instead of
    // wrapping without end.
    if (x > 0 && x + r.width() > maxWidth) x = 0, y += shelf, shelf = 0;
    places.push_back({x, y});
    x += r.width();
    width = std::max(width, x);
    // Three states are stacked under each key, so a shelf is three times its tallest key.
    shelf = std::max(shelf, 3 * r.height());
  }
  height = y + shelf;
  return places;
}

QImage ButtonSheet(const SkinDesign& s, const std::vector<SheetPlace>& places, int width, int height) {
  // places[i] must belong to s.keys[i]. State k of a key is drawn k key heights below its place.
  QImage sheet = NewPicture(width, height);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < s.keys.size(); ++i) {
    const QRect r = KeyRect(s, s.keys[i]);
    for (int state = 0; state < 3; ++state) {
      DrawKey(p, s, s.keys[i], QRectF(places[i].x, places[i].y + state * r.height(), r.width(), r.height()), state);
    }
  }
  p.end();
  return sheet;
}

QImage AboutPicture() {
  const int n = 112;
  // A fixed 112 px icon. Qt does not initialise a new QImage, so the opaque gradient below must
  // cover every pixel; GenerateAll saves it as an opaque picture.
  QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, n, n);
  bg.setColorAt(0, QColor(0x35, 0x6a, 0xa8));
  bg.setColorAt(1, QColor(0x6b, 0x4f, 0x9c));
  p.fillRect(QRectF(0, 0, n, n), bg);
  const QRectF body(26, 14, 60, 84);
  p.fillPath(Rounded(body.translated(0, 3), 11), QColor(0, 0, 0, 60));
  QLinearGradient face(0, body.top(), 0, body.bottom());
  face.setColorAt(0, QColor(0xf4, 0xf8, 0xfc));
  face.setColorAt(1, QColor(0xd4, 0xe0, 0xee));
  p.fillPath(Rounded(body, 11), face);
  const QRectF lcd(32, 21, 48, 20);
  p.fillPath(Rounded(lcd, 3), QColor(0x2a, 0x36, 0x44));
  SegmentStyle seg;
  seg.thickness = 2;
  seg.marginLeft = 1.5;
  seg.marginRight = 2.5;
  seg.marginTop = 1;
  seg.marginBottom = 1;
  seg.skew = 0.05;
  const char* digits = "123";
  for (int i = 0; i < 3; ++i) {
    // Three 11 x 16 digit cells, 11 px apart, starting 12 px into the LCD.
    p.fillPath(SegmentPath(SegmentMask(digits[i]), 11, 16, seg).translated(lcd.left() + 12 + i * 11, lcd.top() + 2),
               QColor(0x9f, 0xe8, 0xc8));
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // A 3 x 3 keypad on a 16 x 15 px step, with the bottom-right key in an accent colour.
      const QColor key = (c == 2 && r == 2) ? QColor(0xf2, 0xa6, 0x5a) : QColor(0x9c, 0xb4, 0xcf);
      p.fillPath(Rounded(QRectF(33 + c * 16, 48 + r * 15, 13, 11), 3), key);
    }
  }
  QLinearGradient shine(0, body.top(), 0, body.center().y());
  shine.setColorAt(0, QColor(255, 255, 255, 90));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.strokePath(Rounded(body.adjusted(1, 1, -1, -1), 10), QPen(QBrush(shine), 1.2));
  p.end();
  return img;
}

// ---- sounds and description ----

std::string SoundFile(const SoundSet& set, int v) { return "sounds/" + std::string(set.name) + "-" + std::to_string(v + 1) + ".wav"; }

// For each key kind it writes one wave per variant. The variants spread evenly from -0.5 to +0.5.
// With five variants, the first gets freq *0.94, decay *1.1 and gain *0.95, the middle one is
// unchanged, and the last gets freq *1.06, decay *0.9 and gain *0.95.
bool WriteSounds(const SkinDesign& s, const std::string& dir, std::string& error) {
  for (const SoundSet& set : s.sounds) {
    for (int v = 0; v < set.variants; ++v) {
      Click c = set.click;
      // A single variant gets spread 0, which also avoids dividing by variants-1 = 0.
      const double spread = set.variants > 1 ? (static_cast<double>(v) / (set.variants - 1) - 0.5) : 0;
      c.freq *= 1 + 0.12 * spread;
      c.decayMs *= 1 - 0.2 * spread;
      c.gain *= 1 - 0.1 * std::abs(spread);
      // Each variant gets a different seed: Glass's digit set (seed 11) gives 342, 343 and so on.
      c.seed = c.seed * 31 + static_cast<std::uint32_t>(v) + 1;
      const std::string path = dir + "/" + SoundFile(set, v);
      // Returns at the first failed file, leaving the path in error; the comma expression sets
      // error and yields false.
      if (!WriteWave(path, Synthesize(c))) return error = "cannot write " + path, false;
    }
  }
  return true;
}

// Renders skin.ini from the same layout and sheet placement the pictures used, so the two stay
// consistent.
std::string Description(const SkinDesign& s, const Layout& l, const std::vector<SheetPlace>& places) {
  std::ostringstream o;
  // Formats a point as "x, y".
  auto pair = [](QPoint pt) { return std::to_string(pt.x()) + ", " + std::to_string(pt.y()); };
  o << "; Vistello skin description (UTF-8). Generated by tools/skingen; the format is in ../README.md.\n"
    << "; Lines starting with ';' or '#' are comments.\n\n"
    << "[skin]\n"
    << "name = " << s.name << "\n"
    << "name_en = " << s.nameEn << "\n"
    << "; glyph cells in digits.png, each " << l.cellW << " x " << l.cellH << " pixels\n"
    << "glyphs = " << s.glyphs << "\n"
    << "digits = " << s.digits << "\n"
    << "point_shift = " << l.pointShift << "\n"
    << "zero_keys = " << s.zeroKeys << "\n"
    << "hover = " << s.hover << "\n"
    << "double_clear = " << s.doubleClear << "\n\n"
    << "[pictures]\n"
    << "base = base.png lzss\n"
    << "buttons = buttons.png lzss\n"
    << "digits = digits.png plain\n"
    << "display = display.png " << (s.jpegDisplay ? "jpeg" : "lzss") << "\n";
  // The overlay line appears only for designs that generate overlay.png.
  if (s.overlay) o << "overlay = overlay.png lzss\n";
  o << "\n[layout]\n"
    << "; the display background's top-left in the window\n"
    << "display = " << l.dispX << ", " << l.dispY << "\n"
    << "; left, top, right, bottom\n"
    << "button_area = " << l.areaLeft << ", " << l.areaTop << ", " << l.areaRight << ", " << l.areaBottom << "\n\n"
    << "[cells]\n"
    << "; glyph cell positions relative to the display\n";
  // These names follow cell indices 0 to 6 and must match the cells MakeLayout assigns.
  const char* names[] = {"add", "subtract", "multiply", "divide", "minus", "error", "overflow"};
  for (int i = 0; i < 7; ++i) o << names[i] << " = " << pair(l.cells[i]) << "\n";
  o << "memory = " << pair(l.cells[vistello::skin::kCellMemory]) << "\n";
  o << "; first digit cell (x, y) and the step to the next\n"
    << "digits = " << pair(l.cells[12]) << ", " << l.cellW << "\n\n"
    << "[pack]\n"
    << "; encryption modes (0-3) of the record, the pictures and the sounds\n"
    << "record = " << s.recordMode << "\n"
    << "pictures = " << s.pictureMode << "\n"
    << "sounds = " << s.soundMode << "\n";
  // One [button] section per key, in keys order. sheet is the key's state-0 position from
  // places[i], and sounds lists every variant file of the key's kind.
  for (std::size_t i = 0; i < s.keys.size(); ++i) {
    const KeyDef& k = s.keys[i];
    const QRect r = KeyRect(s, k);
    const SoundSet& set = s.sounds[static_cast<int>(k.kind)];
    o << "\n[button " << k.section << "]\n"
      << "keys = " << k.keys << "\n"
      << "rect = " << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << "\n"
      << "sheet = " << places[i].x << ", " << places[i].y << "\n"
      << "sounds =";
    for (int v = 0; v < set.variants; ++v) o << " " << SoundFile(set, v);
    o << "\n";
  }
  return o.str();
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  // Binary mode writes "\n" unchanged on every platform. A stream that failed to open also fails
  // the check after writing.
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) return error = "cannot write " + path, false;
  return true;
}

bool Save(const QImage& img, const std::string& path, bool opaque, std::string& error) {
  const QString p = QString::fromStdString(path);
  // opaque chooses SaveOpaque (alpha 255 everywhere), used for pictures described as JPEG.
  if (!(opaque ? SaveOpaque(img, p) : SavePremultiplied(img, p))) return error = "cannot write " + path, false;
  return true;
}

bool GenerateSkin(const SkinDesign& s, const std::string& outDir, std::string& error) {
  const std::string dir = outDir + "/" + s.folder;
  // mkpath also creates any missing parent folders, so this one call prepares both the skin folder
  // and its sounds folder.
  if (!QDir().mkpath(QString::fromStdString(dir + "/sounds"))) return error = "cannot create " + dir, false;
  const Layout l = MakeLayout(s);
  int sheetW = 0, sheetH = 0;
  const std::vector<SheetPlace> places = PlaceKeys(s, sheetW, sheetH);
  // The && chain stops at the first failure, leaving error set and skipping the later files. The
  // overlay is written only when the design asks for it.
  return Save(BasePicture(s, l), dir + "/base.png", false, error) &&
         Save(ButtonSheet(s, places, sheetW, sheetH), dir + "/buttons.png", false, error) &&
         Save(DigitStrip(s, l), dir + "/digits.png", false, error) &&
         Save(DisplayPicture(s, l), dir + "/display.png", s.jpegDisplay, error) &&
         (!s.overlay || Save(OverlayPicture(l), dir + "/overlay.png", false, error)) && WriteSounds(s, dir, error) &&
         WriteText(dir + "/skin.ini", Description(s, l, places), error);
}

// ---- the skins ----

using K = KeyKind;

// Short constructor for a Click. The noise decays in 0.4 of the tone's decay time.
Click Tick(double freq, double decay, double noise, double bright, double length, double gain, std::uint32_t seed) {
  Click c;
  c.freq = freq;
  c.decayMs = decay;
  c.noise = noise;
  c.noiseDecayMs = decay * 0.4;
  c.brightness = bright;
  c.lengthMs = length;
  c.gain = gain;
  c.seed = seed;
  return c;
}

// A 4 x 7 grid with 12 digits and equals spanning the bottom two columns. Its glass look comes
// from translucent rim stops, a display overlay and hover pictures.
SkinDesign Glass() {
  SkinDesign s;
  s.folder = "glass";
  s.name = "グラス";
  s.nameEn = "Glass";
  s.digits = 12, s.glyphs = 32, s.zeroKeys = 2, s.hover = 1, s.doubleClear = 0;
  s.cols = 4, s.rows = 7, s.keyW = 62, s.keyH = 44, s.gap = 8;
  s.shadow = 8, s.rim = 7, s.pad = 8, s.radius = 26, s.keyRadius = 10;
  s.maxCellW = 20, s.cellAspect = 1.75;
  s.overlay = true, s.jpegDisplay = false;
  s.recordMode = 3, s.pictureMode = 2, s.soundMode = 1;
  Palette& p = s.pal;
  p.coreTop = QColor(0xEE, 0xF4, 0xFA, 248), p.coreBottom = QColor(0xD3, 0xE0, 0xEE, 243);
  p.rimTop = QColor(0xC4, 0xDC, 0xF4, 150), p.rimBottom = QColor(0x86, 0xAC, 0xD4, 180);
  p.lcdFrame = QColor(0x4E, 0x61, 0x78), p.lcdTop = QColor(0xD2, 0xDF, 0xCD), p.lcdBottom = QColor(0xB7, 0xC8, 0xB3);
  p.ink = QColor(0x1A, 0x28, 0x38), p.ghost = QColor(0x1A, 0x28, 0x38, 16);
  p.keys[int(K::Digit)] = {QColor(0xFF, 0xFF, 0xFF, 240), QColor(0xE6, 0xEC, 0xF3, 240), QColor(0x2B, 0x3A, 0x4A)};
  p.keys[int(K::Operator)] = {QColor(0xDB, 0xE8, 0xF6, 240), QColor(0xC0, 0xD3, 0xEA, 240), QColor(0x1F, 0x4F, 0x82)};
  p.keys[int(K::Function)] = {QColor(0xE5, 0xEA, 0xF0, 240), QColor(0xCD, 0xD5, 0xDF, 240), QColor(0x44, 0x54, 0x6A)};
  p.keys[int(K::Equals)] = {QColor(0x52, 0x95, 0xDA), QColor(0x2C, 0x6A, 0xB2), QColor(0xFF, 0xFF, 0xFF)};
  p.keys[int(K::Clear)] = {QColor(0xF4, 0xAA, 0x5E), QColor(0xDD, 0x80, 0x36), QColor(0xFF, 0xFF, 0xFF)};
  p.hover = QColor(0x4A, 0x9C, 0xEE);
  // Per kind: file prefix, number of variants, and the base click. Digits get the most variants.
  s.sounds[int(K::Digit)] = {"tick", 5, Tick(3200, 7, 0.6, 0.8, 45, 0.5, 11)};
  s.sounds[int(K::Operator)] = {"op", 3, Tick(2500, 9, 0.5, 0.7, 55, 0.5, 23)};
  s.sounds[int(K::Function)] = {"fn", 2, Tick(2800, 8, 0.5, 0.7, 50, 0.45, 37)};
  s.sounds[int(K::Equals)] = {"equals", 2, Tick(1900, 14, 0.4, 0.6, 80, 0.55, 41)};
  s.sounds[int(K::Clear)] = {"clear", 1, Tick(1500, 11, 0.7, 0.5, 70, 0.5, 53)};
  // keys lists the key characters for each button, separated by spaces, as skin.ini writes them.
  s.keys = {
      {kCodeMemoryClear, "memoryclear", "MC", "L", 0, 0, 1, 1, K::Function},
      {kCodeMemoryRecall, "memoryrecall", "MR", "R", 1, 0, 1, 1, K::Function},
      {kCodeMemorySubtract, "memorysubtract", "M-", "Q", 2, 0, 1, 1, K::Function},
      {kCodeMemoryAdd, "memoryadd", "M+", "P", 3, 0, 1, 1, K::Function},
      {kCodeAllClear, "allclear", "AC", "Escape", 0, 1, 1, 1, K::Clear},  {kCodeClear, "clear", "C", "Delete", 1, 1, 1, 1, K::Clear},
      {kCodeSignChange, "sign", "n", "n N", 2, 1, 1, 1, K::Function},     {kCodeSquareRoot, "sqrt", "r", "r @", 3, 1, 1, 1, K::Function},
      {kCodeDigit7, "7", "7", "7", 0, 2, 1, 1, K::Digit},                 {kCodeDigit8, "8", "8", "8", 1, 2, 1, 1, K::Digit},
      {kCodeDigit9, "9", "9", "9", 2, 2, 1, 1, K::Digit},                 {kCodeDivide, "divide", "/", "/", 3, 2, 1, 1, K::Operator},
      {kCodeDigit4, "4", "4", "4", 0, 3, 1, 1, K::Digit},                 {kCodeDigit5, "5", "5", "5", 1, 3, 1, 1, K::Digit},
      {kCodeDigit6, "6", "6", "6", 2, 3, 1, 1, K::Digit},                 {kCodeMultiply, "multiply", "*", "* x", 3, 3, 1, 1, K::Operator},
      {kCodeDigit1, "1", "1", "1", 0, 4, 1, 1, K::Digit},                 {kCodeDigit2, "2", "2", "2", 1, 4, 1, 1, K::Digit},
      {kCodeDigit3, "3", "3", "3", 2, 4, 1, 1, K::Digit},                 {kCodeSubtract, "subtract", "-", "-", 3, 4, 1, 1, K::Operator},
      {kCodeDigit0, "0", "0", "0", 0, 5, 1, 1, K::Digit},                 {kCodeZeros, "zeros", "00", "z Z", 1, 5, 1, 1, K::Digit},
      {kCodePoint, "point", ".", ". ,", 2, 5, 1, 1, K::Digit},            {kCodeAdd, "add", "+", "+", 3, 5, 1, 1, K::Operator},
      {kCodePercent, "percent", "%", "%", 0, 6, 1, 1, K::Function},       {kCodeBackspace, "backspace", "<", "Backspace", 1, 6, 1, 1, K::Function},
      {kCodeEquals, "equals", "=", "= Enter", 2, 6, 2, 1, K::Equals},
  };
  return s;
}

// A 5 x 6 grid. Equals covers three rows of the last column and add two rows of column 4. The
// glyphs glow, and the display is saved opaque to be described as JPEG.
SkinDesign Midnight() {
  SkinDesign s;
  s.folder = "midnight";
  s.name = "ミッドナイト";
  s.nameEn = "Midnight";
  s.digits = 10, s.glyphs = 32, s.zeroKeys = 3, s.hover = 0, s.doubleClear = 1;
  s.cols = 5, s.rows = 6, s.keyW = 46, s.keyH = 38, s.gap = 6;
  s.shadow = 8, s.rim = 6, s.pad = 7, s.radius = 18, s.keyRadius = 7;
  s.maxCellW = 22, s.cellAspect = 1.7;
  s.overlay = false, s.jpegDisplay = true;
  s.recordMode = 1, s.pictureMode = 3, s.soundMode = 0;
  Palette& p = s.pal;
  p.coreTop = QColor(0x30, 0x35, 0x42, 250), p.coreBottom = QColor(0x1C, 0x1F, 0x27, 246);
  p.rimTop = QColor(0x6A, 0x72, 0x88, 140), p.rimBottom = QColor(0x34, 0x3A, 0x4A, 175);
  p.lcdFrame = QColor(0x0A, 0x0B, 0x0F), p.lcdTop = QColor(0x1E, 0x17, 0x11), p.lcdBottom = QColor(0x12, 0x0E, 0x0B);
  p.ink = QColor(0xFF, 0xB3, 0x47), p.ghost = QColor(0xFF, 0xB3, 0x47, 14);
  p.glow = true;
  p.keys[int(K::Digit)] = {QColor(0x44, 0x4A, 0x58), QColor(0x31, 0x36, 0x41), QColor(0xEC, 0xEE, 0xF3)};
  p.keys[int(K::Operator)] = {QColor(0x50, 0x55, 0x64), QColor(0x3C, 0x40, 0x4C), QColor(0xFF, 0xB3, 0x47)};
  p.keys[int(K::Function)] = {QColor(0x3A, 0x3F, 0x4B), QColor(0x2A, 0x2E, 0x37), QColor(0xAE, 0xB6, 0xC6)};
  p.keys[int(K::Equals)] = {QColor(0xEE, 0x95, 0x36), QColor(0xC2, 0x6C, 0x18), QColor(0x1D, 0x1F, 0x26)};
  p.keys[int(K::Clear)] = {QColor(0xC2, 0x4C, 0x40), QColor(0x96, 0x31, 0x28), QColor(0xFF, 0xFF, 0xFF)};
  p.hover = QColor(0xFF, 0xB3, 0x47);
  s.sounds[int(K::Digit)] = {"thock", 3, Tick(900, 10, 0.9, 0.25, 60, 0.55, 101)};
  s.sounds[int(K::Operator)] = {"op", 2, Tick(760, 12, 0.8, 0.25, 65, 0.55, 113)};
  s.sounds[int(K::Function)] = {"fn", 1, Tick(1050, 9, 0.8, 0.3, 55, 0.5, 127)};
  s.sounds[int(K::Equals)] = {"equals", 2, Tick(560, 18, 0.7, 0.2, 90, 0.6, 131)};
  s.sounds[int(K::Clear)] = {"clear", 1, Tick(480, 14, 1.0, 0.35, 75, 0.55, 139)};
  s.keys = {
      {kCodeMemoryClear, "memoryclear", "MC", "L", 0, 0, 1, 1, K::Function},
      {kCodeMemoryRecall, "memoryrecall", "MR", "R", 1, 0, 1, 1, K::Function},
      {kCodeMemorySubtract, "memorysubtract", "M-", "Q", 2, 0, 1, 1, K::Function},
      {kCodeMemoryAdd, "memoryadd", "M+", "P", 3, 0, 1, 1, K::Function},
      {kCodeBackspace, "backspace", "<", "Backspace", 4, 0, 1, 1, K::Function},
      {kCodeAllClear, "allclear", "AC", "Escape", 0, 1, 1, 1, K::Clear},  {kCodeClear, "clear", "C", "Delete", 1, 1, 1, 1, K::Clear},
      {kCodeSignChange, "sign", "n", "n N", 2, 1, 1, 1, K::Function},     {kCodePercent, "percent", "%", "%", 3, 1, 1, 1, K::Function},
      {kCodeSquareRoot, "sqrt", "r", "r @", 4, 1, 1, 1, K::Function},
      {kCodeDigit7, "7", "7", "7", 0, 2, 1, 1, K::Digit},                 {kCodeDigit8, "8", "8", "8", 1, 2, 1, 1, K::Digit},
      {kCodeDigit9, "9", "9", "9", 2, 2, 1, 1, K::Digit},                 {kCodeMultiply, "multiply", "*", "* x", 3, 2, 1, 1, K::Operator},
      {kCodeDivide, "divide", "/", "/", 4, 2, 1, 1, K::Operator},
      {kCodeDigit4, "4", "4", "4", 0, 3, 1, 1, K::Digit},                 {kCodeDigit5, "5", "5", "5", 1, 3, 1, 1, K::Digit},
      {kCodeDigit6, "6", "6", "6", 2, 3, 1, 1, K::Digit},                 {kCodeSubtract, "subtract", "-", "-", 3, 3, 1, 1, K::Operator},
      {kCodeEquals, "equals", "=", "= Enter", 4, 3, 1, 3, K::Equals},
      {kCodeDigit1, "1", "1", "1", 0, 4, 1, 1, K::Digit},                 {kCodeDigit2, "2", "2", "2", 1, 4, 1, 1, K::Digit},
      {kCodeDigit3, "3", "3", "3", 2, 4, 1, 1, K::Digit},                 {kCodeAdd, "add", "+", "+", 3, 4, 1, 2, K::Operator},
      {kCodeDigit0, "0", "0", "0", 0, 5, 1, 1, K::Digit},                 {kCodeZeros, "zeros", "000", "z Z", 1, 5, 1, 1, K::Digit},
      {kCodePoint, "point", ".", ". ,", 2, 5, 1, 1, K::Digit},
  };
  return s;
}

// A 6 x 5 grid with 16 digits: cellW = min(22, (395-16)/17 = 22) = 22, and 12+16 = 28 cells stay
// within the 36 of Layout::cells. Backspace spans two columns and equals three rows of the last
// column.
SkinDesign Sakura() {
  SkinDesign s;
  s.folder = "sakura";
  s.name = "サクラ";
  s.nameEn = "Sakura";
  s.digits = 16, s.glyphs = 36, s.zeroKeys = 2, s.hover = 1, s.doubleClear = 1;
  s.cols = 6, s.rows = 5, s.keyW = 60, s.keyH = 42, s.gap = 7;
  s.shadow = 8, s.rim = 8, s.pad = 8, s.radius = 28, s.keyRadius = 12;
  s.maxCellW = 22, s.cellAspect = 1.72;
  s.overlay = false, s.jpegDisplay = false;
  s.recordMode = 2, s.pictureMode = 0, s.soundMode = 3;
  Palette& p = s.pal;
  p.coreTop = QColor(0xFF, 0xF7, 0xF8, 248), p.coreBottom = QColor(0xF7, 0xE1, 0xE7, 242);
  p.rimTop = QColor(0xF8, 0xCF, 0xDA, 150), p.rimBottom = QColor(0xE3, 0x9D, 0xB2, 180);
  p.lcdFrame = QColor(0x86, 0x5E, 0x6B), p.lcdTop = QColor(0xF7, 0xF1, 0xE6), p.lcdBottom = QColor(0xE8, 0xDE, 0xCC);
  p.ink = QColor(0x4A, 0x22, 0x33), p.ghost = QColor(0x4A, 0x22, 0x33, 15);
  p.keys[int(K::Digit)] = {QColor(0xFF, 0xFF, 0xFF, 242), QColor(0xFB, 0xEE, 0xF2, 242), QColor(0x5A, 0x33, 0x42)};
  p.keys[int(K::Operator)] = {QColor(0xFA, 0xDA, 0xE3, 242), QColor(0xF0, 0xBE, 0xCD, 242), QColor(0x8E, 0x2F, 0x54)};
  p.keys[int(K::Function)] = {QColor(0xF4, 0xE8, 0xEC, 242), QColor(0xE7, 0xD2, 0xD9, 242), QColor(0x6E, 0x4A, 0x58)};
  p.keys[int(K::Equals)] = {QColor(0xDE, 0x5F, 0x87), QColor(0xBB, 0x3B, 0x64), QColor(0xFF, 0xFF, 0xFF)};
  p.keys[int(K::Clear)] = {QColor(0xA9, 0xCB, 0x6E), QColor(0x83, 0xAB, 0x48), QColor(0xFF, 0xFF, 0xFF)};
  p.hover = QColor(0xE4, 0x6B, 0x93);
  s.sounds[int(K::Digit)] = {"wood", 4, Tick(1450, 8, 0.35, 0.45, 50, 0.5, 211)};
  s.sounds[int(K::Operator)] = {"op", 3, Tick(1200, 10, 0.35, 0.45, 60, 0.5, 223)};
  s.sounds[int(K::Function)] = {"fn", 2, Tick(1650, 8, 0.3, 0.5, 50, 0.45, 227)};
  s.sounds[int(K::Equals)] = {"equals", 4, Tick(980, 16, 0.3, 0.4, 85, 0.55, 229)};
  s.sounds[int(K::Clear)] = {"clear", 2, Tick(820, 12, 0.5, 0.4, 70, 0.5, 233)};
  s.keys = {
      {kCodeMemoryClear, "memoryclear", "MC", "L", 0, 0, 1, 1, K::Function},
      {kCodeMemoryRecall, "memoryrecall", "MR", "R", 1, 0, 1, 1, K::Function},
      {kCodeMemorySubtract, "memorysubtract", "M-", "Q", 2, 0, 1, 1, K::Function},
      {kCodeMemoryAdd, "memoryadd", "M+", "P", 3, 0, 1, 1, K::Function},
      {kCodeBackspace, "backspace", "<", "Backspace", 4, 0, 2, 1, K::Function},
      {kCodeAllClear, "allclear", "AC", "Escape", 0, 1, 1, 1, K::Clear},  {kCodeDigit7, "7", "7", "7", 1, 1, 1, 1, K::Digit},
      {kCodeDigit8, "8", "8", "8", 2, 1, 1, 1, K::Digit},                 {kCodeDigit9, "9", "9", "9", 3, 1, 1, 1, K::Digit},
      {kCodeDivide, "divide", "/", "/", 4, 1, 1, 1, K::Operator},         {kCodeSquareRoot, "sqrt", "r", "r @", 5, 1, 1, 1, K::Function},
      {kCodeClear, "clear", "C", "Delete", 0, 2, 1, 1, K::Clear},
      {kCodeDigit4, "4", "4", "4", 1, 2, 1, 1, K::Digit},                 {kCodeDigit5, "5", "5", "5", 2, 2, 1, 1, K::Digit},
      {kCodeDigit6, "6", "6", "6", 3, 2, 1, 1, K::Digit},                 {kCodeMultiply, "multiply", "*", "* x", 4, 2, 1, 1, K::Operator},
      {kCodeEquals, "equals", "=", "= Enter", 5, 2, 1, 3, K::Equals},
      {kCodeSignChange, "sign", "n", "n N", 0, 3, 1, 1, K::Function},     {kCodeDigit1, "1", "1", "1", 1, 3, 1, 1, K::Digit},
      {kCodeDigit2, "2", "2", "2", 2, 3, 1, 1, K::Digit},                 {kCodeDigit3, "3", "3", "3", 3, 3, 1, 1, K::Digit},
      {kCodeSubtract, "subtract", "-", "-", 4, 3, 1, 1, K::Operator},
      {kCodePercent, "percent", "%", "%", 0, 4, 1, 1, K::Function},       {kCodeDigit0, "0", "0", "0", 1, 4, 1, 1, K::Digit},
      {kCodeZeros, "zeros", "00", "z Z", 2, 4, 1, 1, K::Digit},           {kCodePoint, "point", ".", ". ,", 3, 4, 1, 1, K::Digit},
      {kCodeAdd, "add", "+", "+", 4, 4, 1, 1, K::Operator},
  };
  return s;
}

// Written verbatim as init.ini. Its skins line lists folder names, which must match the folders of
// Designs in the same order.
const char* const kInitIni = R"(; Vistello initialization data (UTF-8). Generated by tools/skingen; the format is in README.md.

[init]
version = 1, 0, 0, 0
; skin folders in menu order (at most 16)
skins = glass midnight sakura
journal = 1
clear_on_run = 0
auto_clear = 1
single_instance = 1
per_exe_lock = 1
; encryption mode of this record and the about picture
mode = 3

[about]
client = 384, 176
ok = 296, 138, 75, 25
picture = about.png jpeg
picture_at = 16, 16
name = Vistello
name_at = 144, 18, 228, 20
version = バージョン 0.1.0
version_at = 144, 44, 228, 16
notice1 = Copyright (C) 2026 Vistello 開発チーム
notice1_at = 144, 76, 228, 16
notice2 = 本ソフトウェアは無保証で提供されます。
notice2_at = 144, 96, 228, 32
)";

// In the order of init.ini's catalogue.
std::vector<SkinDesign> Designs() { return {Glass(), Midnight(), Sakura()}; }

// The skin's face as the program first shows it: base, display with a 0 in
// its last digit cell, overlay, and every button in its normal picture.
QImage Face(const SkinDesign& s) {
  // Composes the skin from its own pictures, exactly as they are written to disk.
  const Layout l = MakeLayout(s);
  int sheetW = 0, sheetH = 0;
  const std::vector<SheetPlace> places = PlaceKeys(s, sheetW, sheetH);
  const QImage sheet = ButtonSheet(s, places, sheetW, sheetH);
  const QImage digits = DigitStrip(s, l);
  QImage face = BasePicture(s, l);
  QPainter p(&face);
  p.drawImage(l.dispX, l.dispY, DisplayPicture(s, l));
  // Glyph 0 at the strip's x 0 is the digit zero, drawn in the rightmost digit cell.
  const QPoint last = l.cells[12 + s.digits - 1];
  p.drawImage(l.dispX + last.x(), l.dispY + last.y(), digits, 0, 0, l.cellW, l.cellH);
  if (s.overlay) p.drawImage(l.dispX, l.dispY, OverlayPicture(l));
  for (std::size_t i = 0; i < s.keys.size(); ++i) {
    const QRect r = KeyRect(s, s.keys[i]);
    // Each key is copied from its state-0 place in the sheet to its rectangle, offset by the
    // button area's top-left.
    p.drawImage(l.areaLeft + r.x(), l.areaTop + r.y(), sheet, places[i].x, places[i].y, r.width(), r.height());
  }
  p.end();
  return face;
}

}  // namespace

// Writes init.ini and about.png first, then every design's folder, and returns false at the first
// failure with error set.
bool GenerateAll(const std::string& outDir, std::string& error) {
  if (!QDir().mkpath(QString::fromStdString(outDir))) return error = "cannot create " + outDir, false;
  if (!WriteText(outDir + "/init.ini", kInitIni, error)) return false;
  if (!Save(AboutPicture(), outDir + "/about.png", true, error)) return false;
  for (const SkinDesign& s : Designs()) {
    if (!GenerateSkin(s, outDir, error)) return false;
  }
  return true;
}

bool GenerateIcons(const std::string& outDir, std::string& error) {
  if (!QDir().mkpath(QString::fromStdString(outDir))) return error = "cannot create " + outDir, false;
  // Designs().front() is Glass, the first skin in the catalogue.
  const QImage face = Face(Designs().front());
  for (const int size : kIconSizes) {
    // Area averaging over premultiplied colour, so the translucent rim keeps its hue.
    const QImage small = face.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The scaled face keeps its aspect ratio and is centred on a transparent square. Glass's 318 x
    // 468 face comes to roughly 174 x 256 at size 256, leaving about 41 px either side.
    QImage icon = NewPicture(size, size);
    QPainter p(&icon);
    p.drawImage((size - small.width()) / 2, (size - small.height()) / 2, small);
    p.end();
    const std::string path = outDir + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
    // An ordinary PNG with straight alpha, as icon themes expect.
    if (!icon.save(QString::fromStdString(path), "PNG")) return error = "cannot write " + path, false;
  }
  return true;
}

}  // namespace skingen
