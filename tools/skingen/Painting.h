// Drawing helpers of the skin generator: segment glyphs, a small stroke font
// for key labels, blurs, and PNG output with premultiplied colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace skingen {

// A transparent premultiplied picture.
QImage NewPicture(int width, int height);

// Writes the picture's bytes as they stand (premultiplied colour) as RGBA PNG.
bool SavePremultiplied(const QImage& picture, const QString& path);
// Writes an opaque picture as JPEG-ready PNG (alpha 255 everywhere).
bool SaveOpaque(const QImage& picture, const QString& path);

// Three box passes over all four channels (a near-Gaussian blur).
QImage Blur(const QImage& picture, int radius);

// Segment geometry of one glyph cell.
struct SegmentStyle {
  double marginLeft = 2;
  double marginRight = 4;
  double marginTop = 1;
  double marginBottom = 2;
  double thickness = 3;
  double gap = 0.7;
  double skew = 0.06;  // rightward lean per pixel of height
};

// Segment masks: bit 0 a (top) ... bit 6 g (middle).
int SegmentMask(char c);
// The segments of `mask` in a cell of the given size at the origin.
QPainterPath SegmentPath(int mask, double width, double height, const SegmentStyle& style);
// The decimal point at the cell's lower right.
QPainterPath PointPath(double width, double height, const SegmentStyle& style);
// E with a small plus or minus at its upper right.
QPainterPath ExponentPath(bool plus, double width, double height, const SegmentStyle& style);
// The infinity mark.
QPainterPath InfinityPath(double width, double height, const SegmentStyle& style);

// Key label strokes for `text` (digits, . + - * / = A C % r (root) n (±)),
// `height` pixels high, centred on `centre`; stroke them with round caps.
QPainterPath LabelPath(const QString& text, double height, QPointF centre);
double LabelStroke(double height);

QColor Mix(const QColor& a, const QColor& b, double t);
QColor WithAlpha(const QColor& c, int alpha);

}  // namespace skingen
