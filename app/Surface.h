// The composition surface: a premultiplied 32-bit Qt image whose rows a
// DirectBmp views. Its bytes (blue, green, red, alpha in memory) are what the
// window shows, handed over without conversion.
#pragma once

#include <QImage>
#include <QRegion>
#include <optional>

#include "render/DirectBmp.h"
#include "render/ScanLinePicture.h"

namespace vistello::app {

class CompositionSurface final : public ScanLinePicture {
 public:
  CompositionSurface() = default;
  CompositionSurface(const CompositionSurface&) = delete;
  CompositionSurface& operator=(const CompositionSurface&) = delete;

  // A new image of width x height (contents undefined) with the view on all
  // its rows. On false the surface is empty.
  bool Resize(int width, int height);

  const QImage& Image() const { return image_; }
  DirectBmp& View() { return view_; }
  const DirectBmp& View() const { return view_; }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }

  int PictureWidth() const override { return image_.width(); }
  int PictureHeight() const override { return image_.height(); }
  int PictureFormat() const override { return DirectBmp::kFormat32; }
  uint8_t* ScanLine(int row) override;

 private:
  QImage image_;
  uchar* bits_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  DirectBmp view_;
};

// The window's shape where the window system does not composite: the pixels
// of `view` with alpha 240 or more. nullopt when no shape can be made (the
// window then keeps the one it has).
std::optional<QRegion> WindowShape(const DirectBmp& view);

}  // namespace vistello::app
