/*
 * Drawing helpers for generating skin pictures with Qt. Pictures are premultiplied ARGB32
 * canvases, saved either with their premultiplied bytes as they are or made opaque, and Blur
 * smooths them with repeated box passes. The path builders share one layout: MakeFrame turns a
 * cell size and SegmentStyle into stroke centrelines, a builder places shapes on them, and Skewed
 * slants the result about the frame's middle row. Label glyphs are centreline strokes in a
 * unit-high box that LabelPath lays out and scales. Mix and WithAlpha derive colours.
 */
#include "Painting.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace skingen {

QImage NewPicture(int width, int height) {
  // Starts fully transparent, so only what is painted later shows.
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

bool SavePremultiplied(const QImage& picture, const QString& path) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The same bytes read as straight colour: the PNG carries premultiplied values.
  const QImage raw(src.constBits(), src.width(), src.height(), src.bytesPerLine(), QImage::Format_ARGB32);
  // raw borrows src's pixel buffer without copying, so src must outlive the save, as it does here.
  return raw.save(path, "PNG");
}

bool SaveOpaque(const QImage& picture, const QString& path) {
  // Going through RGB32 discards the alpha channel, so every pixel is saved as opaque.
  return picture.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32).save(path, "PNG");
}

QImage Blur(const QImage& picture, int radius) {
  QImage img = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A radius of 0 or less returns the picture only converted to premultiplied form.
  if (radius <= 0) return img;
  const int w = img.width();
  const int h = img.height();
  // Works on int copies of the channels, stored per pixel as alpha, red, green, blue, so the
  // window sums do not overflow a byte.
  std::vector<int> a(static_cast<std::size_t>(w) * h * 4), b(a.size());
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      a[i] = qAlpha(row[x]), a[i + 1] = qRed(row[x]), a[i + 2] = qGreen(row[x]), a[i + 3] = qBlue(row[x]);
    }
  }
  const int span = 2 * radius + 1;
  // One box pass of width span over every row (horizontal) or every column. A running sum adds the
  // sample entering the window and drops the one leaving it. Samples outside the picture count as
  // 0, so edges fade toward transparent. With radius 1, an opaque pixel whose neighbours are all
  // zero gives each of the three outputs (255 + 1) / 3 = 85.
  auto pass = [&](std::vector<int>& from, std::vector<int>& to, bool horizontal) {
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    for (int l = 0; l < lines; ++l) {
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int k) -> int {
          if (k < 0 || k >= len) return 0;
          const int x = horizontal ? k : l;
          const int y = horizontal ? l : k;
          return from[(static_cast<std::size_t>(y) * w + x) * 4 + c];
        };
        int sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += at(k);
        for (int k = 0; k < len; ++k) {
          const int x = horizontal ? k : l;
          const int y = horizontal ? l : k;
          to[(static_cast<std::size_t>(y) * w + x) * 4 + c] = (sum + span / 2) / span;
          sum += at(k + radius + 1) - at(k - radius);
        }
      }
    }
  };
  // Three horizontal-then-vertical rounds of box blur approach a Gaussian; after each round the
  // result is back in a.
  for (int i = 0; i < 3; ++i) {
    pass(a, b, true);
    pass(b, a, false);
  }
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      // Alpha is clamped to 0-255 and each colour to at most alpha, so every pixel stays a valid
      // premultiplied value.
      const int al = std::clamp(a[i], 0, 255);
      row[x] = qRgba(std::min(a[i + 1], al), std::min(a[i + 2], al), std::min(a[i + 3], al), al);
    }
  }
  return img;
}

// Maps a character to a segment bit set for SegmentPath, with each bit picking one segment as
// tested in Segments. Any character not listed gives 0, which draws an empty path.
int SegmentMask(char c) {
  switch (c) {
    case '0': return 0x3F;
    case '1': return 0x06;
    case '2': return 0x5B;
    case '3': return 0x4F;
    case '4': return 0x66;
    case '5': return 0x6D;
    case '6': return 0x7D;
    case '7': return 0x07;
    case '8': return 0x7F;
    case '9': return 0x6F;
    case 'A': return 0x77;
    case 'b': return 0x7C;
    case 'C': return 0x39;
    case 'd': return 0x5E;
    case 'E': return 0x79;
    case 'F': return 0x71;
    case '-': return 0x40;
    default: return 0;
  }
}

namespace {

struct Frame {
  // Centreline coordinates of the segment strokes, plus the stroke thickness and the end gap.
  double left, right, top, mid, bottom, t, gap;
};

Frame MakeFrame(double width, double height, const SegmentStyle& s) {
  Frame f;
  f.t = s.thickness;
  f.gap = s.gap;
  // Edges move in by half the thickness so the stroke's outer edge meets the margin, e.g. width 20
  // with margins 2 and thickness 4 gives left 4 and right 16.
  f.left = s.marginLeft + f.t / 2;
  f.right = width - s.marginRight - f.t / 2;
  f.top = s.marginTop + f.t / 2;
  f.bottom = height - s.marginBottom - f.t / 2;
  // The middle segment and the skew both use the row halfway between the top and bottom
  // centrelines.
  f.mid = (f.top + f.bottom) / 2;
  return f;
}

// A segment from p to q (horizontal or vertical) with pointed ends.
void AddSegment(QPainterPath& path, QPointF p, QPointF q, double t, double gap) {
  // Direction comes from whether the two points share a y value; anything else is treated as
  // vertical.
  const bool horizontal = std::abs(q.y() - p.y()) < 1e-9;
  const double h = t / 2;
  if (horizontal) {
    // Each end is pulled back by gap so neighbouring segments do not touch. The hexagon tips reach
    // half the thickness, which gives 45-degree points.
    const double x1 = std::min(p.x(), q.x()) + gap, x2 = std::max(p.x(), q.x()) - gap, y = p.y();
    QPolygonF poly{{x1, y}, {x1 + h, y - h}, {x2 - h, y - h}, {x2, y}, {x2 - h, y + h}, {x1 + h, y + h}};
    path.addPolygon(poly);
  } else {
    const double y1 = std::min(p.y(), q.y()) + gap, y2 = std::max(p.y(), q.y()) - gap, x = p.x();
    QPolygonF poly{{x, y1}, {x + h, y1 + h}, {x + h, y2 - h}, {x, y2}, {x - h, y2 - h}, {x - h, y1 + h}};
    path.addPolygon(poly);
  }
  path.closeSubpath();
}

QPainterPath Skewed(const QPainterPath& path, double mid, double skew) {
  // x' = x + (mid - y) × skew
  QTransform t(1, 0, -skew, 1, mid * skew, 0);
  return t.map(path);
}

QPainterPath Segments(int mask, const Frame& f) {
  QPainterPath path;
  // Winding fill makes overlapping hexagons fill as one shape rather than cancel out.
  path.setFillRule(Qt::WindingFill);
  const QPointF tl(f.left, f.top), tr(f.right, f.top), ml(f.left, f.mid), mr(f.right, f.mid), bl(f.left, f.bottom),
      br(f.right, f.bottom);
  // Bit order: 0x01 top, 0x02 upper right, 0x04 lower right, 0x08 bottom, 0x10 lower left, 0x20
  // upper left, 0x40 middle.
  if (mask & 0x01) AddSegment(path, tl, tr, f.t, f.gap);
  if (mask & 0x02) AddSegment(path, tr, mr, f.t, f.gap);
  if (mask & 0x04) AddSegment(path, mr, br, f.t, f.gap);
  if (mask & 0x08) AddSegment(path, bl, br, f.t, f.gap);
  if (mask & 0x10) AddSegment(path, ml, bl, f.t, f.gap);
  if (mask & 0x20) AddSegment(path, tl, ml, f.t, f.gap);
  if (mask & 0x40) AddSegment(path, ml, mr, f.t, f.gap);
  return path;
}

}  // namespace

QPainterPath SegmentPath(int mask, double width, double height, const SegmentStyle& style) {
  const Frame f = MakeFrame(width, height, style);
  return Skewed(Segments(mask, f), f.mid, style.skew);
}

QPainterPath PointPath(double width, double height, const SegmentStyle& style) {
  const Frame f = MakeFrame(width, height, style);
  // The dot is 1.1 times the stroke thickness across. It sits on the bottom centreline, half a
  // pixel in from the cell's right edge, ignoring marginRight.
  const double d = style.thickness * 1.1;
  QPainterPath path;
  path.addEllipse(QPointF(width - d / 2 - 0.5, f.bottom), d / 2, d / 2);
  return Skewed(path, f.mid, style.skew);
}

QPainterPath ExponentPath(bool plus, double width, double height, const SegmentStyle& style) {
  // A narrower E on the left, a small sign in the upper right.
  SegmentStyle e = style;
  e.thickness = std::max(1.5, style.thickness * 0.8);
  // Widening the right margin by 22% of the cell squeezes the E leftward to make room for the
  // sign.
  e.marginRight = style.marginRight + width * 0.22;
  QPainterPath path = SegmentPath(SegmentMask('E'), width, height, e);
  const Frame f = MakeFrame(width, height, style);
  const double s = width * 0.26;
  // The sign uses the unmodified frame and is pushed right by one thickness; each bar is s, 26% of
  // the width, long.
  const double cx = f.right - s / 2 + style.thickness, cy = f.top + s / 2;
  const double t = std::max(1.3, style.thickness * 0.6);
  QPainterPath sign;
  sign.setFillRule(Qt::WindingFill);
  sign.addRect(QRectF(cx - s / 2, cy - t / 2, s, t));
  // The horizontal bar is always drawn; plus adds the vertical one.
  if (plus) sign.addRect(QRectF(cx - t / 2, cy - s / 2, t, s));
  // united merges the E and the sign into one outline.
  return path.united(Skewed(sign, f.mid, style.skew));
}

QPainterPath InfinityPath(double width, double height, const SegmentStyle& style) {
  const Frame f = MakeFrame(width, height, style);
  const double cx = (f.left + f.right) / 2, cy = f.mid;
  // The loop reaches half the thickness beyond the frame on each side, and its height is scaled
  // from 20% of the frame height.
  const double rx = (f.right - f.left) / 2 + style.thickness / 2, ry = (f.bottom - f.top) * 0.2;
  QPainterPath curve;
  // Gives 65 points; the last equals the first, which closes the loop.
  const int steps = 64;
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    // Bernoulli's lemniscate, flattened to the cell.
    const double d = 1 + std::sin(a) * std::sin(a);
    const QPointF p(cx + rx * std::cos(a) / d, cy + ry * 2 * std::sin(a) * std::cos(a) / d);
    if (i == 0) curve.moveTo(p);
    else curve.lineTo(p);
  }
  QPainterPathStroker stroker;
  stroker.setWidth(style.thickness * 0.75);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(Qt::RoundCap);
  // The centreline is stroked at 0.75 times the thickness with round joins and caps. It is then
  // simplified so the crossing in the middle becomes one outline.
  return Skewed(stroker.createStroke(curve).simplified(), f.mid, style.skew);
}

namespace {

// One label character in a box 0.6 wide (0.8 for the root) and 1 high; returns its width.
double LabelChar(QChar ch, QPainterPath& p) {
  // Glyphs are mostly open centreline paths meant for stroking. Dots are segments of near-zero
  // length, such as 0.15 to 0.1501, which show only through the stroke's caps. Characters not
  // listed draw nothing but still advance 0.6, acting as a space.
  switch (ch.unicode()) {
    case '0': p.addEllipse(QRectF(0.03, 0, 0.54, 1)); return 0.6;
    case '1':
      p.moveTo(0.12, 0.2); p.lineTo(0.36, 0.0); p.lineTo(0.36, 1.0);
      return 0.6;
    case '2':
      p.moveTo(0.05, 0.24); p.arcTo(QRectF(0.05, 0, 0.5, 0.48), 165, -165);
      p.cubicTo(0.55, 0.52, 0.2, 0.72, 0.04, 1.0); p.lineTo(0.58, 1.0);
      return 0.6;
    case '3':
      p.arcMoveTo(QRectF(0.06, 0, 0.48, 0.47), 160); p.arcTo(QRectF(0.06, 0, 0.48, 0.47), 160, -250);
      p.arcTo(QRectF(0.03, 0.46, 0.54, 0.54), 90, -250);
      return 0.6;
    case '4':
      p.moveTo(0.44, 1.0); p.lineTo(0.44, 0.0); p.lineTo(0.02, 0.68); p.lineTo(0.6, 0.68);
      return 0.62;
    case '5':
      p.moveTo(0.54, 0.0); p.lineTo(0.12, 0.0); p.lineTo(0.07, 0.46);
      p.arcTo(QRectF(0.03, 0.36, 0.54, 0.64), 150, -290);
      return 0.6;
    case '6':
      p.moveTo(0.5, 0.03); p.cubicTo(0.2, 0.1, 0.04, 0.38, 0.04, 0.69);
      p.addEllipse(QRectF(0.04, 0.38, 0.52, 0.62));
      return 0.6;
    case '7':
      p.moveTo(0.04, 0.0); p.lineTo(0.58, 0.0); p.lineTo(0.22, 1.0);
      return 0.6;
    case '8':
      p.addEllipse(QRectF(0.08, 0, 0.44, 0.46)); p.addEllipse(QRectF(0.04, 0.46, 0.52, 0.54));
      return 0.6;
    case '9':
      p.addEllipse(QRectF(0.04, 0, 0.52, 0.62)); p.moveTo(0.56, 0.31);
      p.cubicTo(0.56, 0.62, 0.4, 0.9, 0.1, 0.97);
      return 0.6;
    case '.': p.moveTo(0.15, 0.93); p.lineTo(0.1501, 0.93); return 0.3;
    case '+':
      p.moveTo(0.3, 0.2); p.lineTo(0.3, 0.8); p.moveTo(0.0, 0.5); p.lineTo(0.6, 0.5);
      return 0.6;
    case '-': p.moveTo(0.04, 0.5); p.lineTo(0.56, 0.5); return 0.6;
    case '*':
      p.moveTo(0.08, 0.28); p.lineTo(0.52, 0.72); p.moveTo(0.52, 0.28); p.lineTo(0.08, 0.72);
      return 0.6;
    case '/':
      p.moveTo(0.04, 0.5); p.lineTo(0.56, 0.5); p.moveTo(0.3, 0.22); p.lineTo(0.3001, 0.22);
      p.moveTo(0.3, 0.78); p.lineTo(0.3001, 0.78);
      return 0.6;
    case '=':
      p.moveTo(0.06, 0.36); p.lineTo(0.54, 0.36); p.moveTo(0.06, 0.64); p.lineTo(0.54, 0.64);
      return 0.6;
    case 'M':
      p.moveTo(0.04, 1.0); p.lineTo(0.04, 0.0); p.lineTo(0.32, 0.62); p.lineTo(0.6, 0.0); p.lineTo(0.6, 1.0);
      return 0.64;
    case 'R':
      p.moveTo(0.06, 1.0); p.lineTo(0.06, 0.0); p.lineTo(0.3, 0.0); p.arcTo(QRectF(0.06, 0.0, 0.48, 0.5), 90, -180);
      p.lineTo(0.06, 0.5); p.moveTo(0.3, 0.5); p.lineTo(0.56, 1.0);
      return 0.6;
    case '<':  // backspace: a key cap pointing left with a cross in it
      p.moveTo(0.0, 0.5); p.lineTo(0.28, 0.12); p.lineTo(0.96, 0.12); p.lineTo(0.96, 0.88); p.lineTo(0.28, 0.88);
      p.closeSubpath();
      p.moveTo(0.46, 0.34); p.lineTo(0.74, 0.66); p.moveTo(0.74, 0.34); p.lineTo(0.46, 0.66);
      return 0.96;
    case 'A':
      p.moveTo(0.0, 1.0); p.lineTo(0.3, 0.0); p.lineTo(0.6, 1.0); p.moveTo(0.1, 0.67); p.lineTo(0.5, 0.67);
      return 0.6;
    case 'C':
      p.arcMoveTo(QRectF(0.02, 0, 0.6, 1), 50); p.arcTo(QRectF(0.02, 0, 0.6, 1), 50, 260);
      return 0.6;
    case 'r':
      p.moveTo(0.0, 0.56); p.lineTo(0.12, 0.5); p.lineTo(0.27, 1.0); p.lineTo(0.47, 0.0); p.lineTo(0.82, 0.0);
      return 0.82;
    case '%':
      p.addEllipse(QRectF(0.02, 0.02, 0.2, 0.26)); p.addEllipse(QRectF(0.4, 0.72, 0.2, 0.26));
      p.moveTo(0.53, 0.02); p.lineTo(0.07, 0.98);
      return 0.62;
    case 'n':
      p.moveTo(0.3, 0.08); p.lineTo(0.3, 0.56); p.moveTo(0.04, 0.32); p.lineTo(0.56, 0.32);
      p.moveTo(0.04, 0.86); p.lineTo(0.56, 0.86);
      return 0.6;
    default: return 0.6;
  }
}

}  // namespace

// Lays glyphs left to right with 0.2 units between them, then scales by height and moves the block
// so its middle lands on centre. Example: "12" is 0.6 + 0.2 + 0.6 = 1.4 units wide, so at height
// 10 it spans 14 pixels, starting 7 left of centre.
QPainterPath LabelPath(const QString& text, double height, QPointF centre) {
  QPainterPath path;
  double x = 0;
  const double spacing = 0.2;
  for (int i = 0; i < text.size(); ++i) {
    QPainterPath ch;
    const double w = LabelChar(text[i], ch);
    path.addPath(ch.translated(x, 0));
    x += w + spacing;
  }
  // The final spacing is removed so the gap after the last glyph does not shift the centring.
  const double width = x - spacing;
  QTransform t;
  // Qt applies the later scale first, so points are scaled by height and then translated.
  t.translate(centre.x() - width * height / 2, centre.y() - height / 2);
  t.scale(height, height);
  return t.map(path);
}

// Label stroke width: 14% of height but never under 1.7, e.g. 1.7 at height 10 and 2.8 at height
// 20.
double LabelStroke(double height) { return std::max(1.7, height * 0.14); }

QColor Mix(const QColor& a, const QColor& b, double t) {
  // Linear blend per channel, alpha included, with rounding: t 0 gives a, t 1 gives b, and red 0
  // to 255 at t 0.5 gives 128. t is not clamped.
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()), m(a.alpha(), b.alpha()));
}

QColor WithAlpha(const QColor& c, int alpha) {
  QColor r = c;
  // Only the alpha changes; the copy keeps c's colour.
  r.setAlpha(alpha);
  return r;
}

}  // namespace skingen
