/*
 * Backs the composition surface with a premultiplied ARGB32 QImage whose rows a DirectBmp view
 * reads. Resize drops the old view and image before making new ones, and ScanLine gives each row's
 * address from the cached bits pointer and stride. WindowShape turns the rectangles the shape
 * builder returns into a QRegion.
 */
#include "app/Surface.h"

#include "render/ShapeRegion.h"

namespace vistello::app {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the view reads 32-bit pixels as blue, green, red, alpha bytes");

bool CompositionSurface::Resize(int width, int height) {
  view_.Release();
  bits_ = nullptr;
  bytesPerLine_ = 0;
  image_ = QImage();
  if (width <= 0 || height <= 0) return false;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return false;
  image_ = std::move(image);
  // Taken once: the image is never shared while the view holds its rows.
  bits_ = image_.bits();
  bytesPerLine_ = image_.bytesPerLine();
  // When the view cannot attach, the image is dropped as well, so Width and Height read 0 again.
  if (!view_.Attach(*this, 0, height - 1)) {
    image_ = QImage();
    bits_ = nullptr;
    return false;
  }
  return true;
}

uint8_t* CompositionSurface::ScanLine(int row) { return bits_ + static_cast<qsizetype>(row) * bytesPerLine_; }

std::optional<QRegion> WindowShape(const DirectBmp& view) {
  const auto rects = BuildShapeRects(view);
  if (!rects) return std::nullopt;
  QRegion region;
  for (const Rect& r : *rects) region += QRect(r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height()));
  return region;
}

}  // namespace vistello::app
