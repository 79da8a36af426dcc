// The system's own bitmap: a row table over own pixel memory or over a viewed picture.
// Every pixel access goes through the row table, so top-down and bottom-up memory are alike.
#pragma once

#include <array>
#include <cstdint>

#include "render/Rect.h"
#include "render/ScanLinePicture.h"

namespace vistello {

class DirectBmp {
 public:
  // Format codes taken by Allocate (and reported by viewed pictures).
  enum Format : int {
    kFormat1 = 1,
    kFormat4 = 2,
    kFormat8 = 3,
    kFormat15 = 4,
    kFormat16 = 5,
    kFormat24 = 6,
    kFormat32 = 7,
  };
  // Own pixel memory beyond this is refused: no skin picture comes near it, and a
  // corrupt picture header must not make the program try to take the whole machine.
  static constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;

  DirectBmp() = default;
  ~DirectBmp();
  DirectBmp(const DirectBmp&) = delete;
  DirectBmp& operator=(const DirectBmp&) = delete;
  DirectBmp(DirectBmp&& other) noexcept;
  DirectBmp& operator=(DirectBmp&& other) noexcept;

  // Own memory of width x height pixels in format `formatCode` (contents undefined).
  // On false the bitmap is empty.
  bool Allocate(int width, int height, int formatCode);
  // Views `picture`'s rows firstRow..lastRow (rows outside stay unset and are skipped
  // by every operation). On false the bitmap is empty.
  bool Attach(ScanLinePicture& picture, int firstRow, int lastRow);
  // Frees own memory and an owned row table; the viewed picture stays. The bitmap is
  // empty afterwards (a lent row table stays lent).
  void Release();
  // Lends a row table of `capacity` entries that this bitmap will not free; Attach then
  // fills it instead of allocating one.
  void UseRowTable(uint8_t** rows, int capacity);

  int32_t Stride() const { return stride_; }
  uint32_t RowAlignMask() const { return rowAlignMask_; }
  uint32_t MaxPixelValue() const { return maxPixelValue_; }
  int Depth() const { return depth_; }
  int BytesPerPixel() const { return bytesPerPixel_; }
  int PixelsPerByte() const { return pixelsPerByte_; }
  bool OwnsRowTable() const { return ownsRowTable_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const Rect& Bounds() const { return bounds_; }
  int32_t RowCapacity() const { return rowCapacity_; }
  bool HasPixelMemory() const { return pixels_ != nullptr; }
  int32_t PaletteSize() const { return paletteSize_; }
  ScanLinePicture* Source() const { return source_; }

  // Row y (0 <= y < Height()), top row first; null for rows an Attach left unset.
  uint8_t* Row(int y) const { return rows_[y]; }
  // 256 entries of blue, green, red, alpha.
  uint8_t* Palette() { return palette_.data(); }
  const uint8_t* Palette() const { return palette_.data(); }

 private:
  bool SetFormat(int formatCode, int width);
  void MakeEmpty();
  void FreeOwned();

  int32_t stride_ = 0;
  uint32_t rowAlignMask_ = 3;
  uint32_t maxPixelValue_ = 0;
  uint8_t depth_ = 0;
  uint8_t bytesPerPixel_ = 0;
  uint8_t pixelsPerByte_ = 0;
  bool ownsRowTable_ = true;
  int32_t width_ = 0;
  int32_t height_ = 0;
  Rect bounds_;
  int32_t rowCapacity_ = 0;
  uint8_t* pixels_ = nullptr;
  int32_t paletteSize_ = 0;
  ScanLinePicture* source_ = nullptr;
  uint8_t** rows_ = nullptr;
  std::array<uint8_t, 256 * 4> palette_{};
};

// Format-converting copy of srcRect of `src` to dstRect's top-left in `dst`.
void CopyRect(DirectBmp& dst, const Rect& dstRect, const DirectBmp& src, const Rect& srcRect);
// Alpha blend of a 32-bit source with per-pixel alpha and an overall opacity (0..255,
// clamped); invert weights by 256 - W(alpha). Other sources are copied instead.
void BlendRect(DirectBmp& dst, const Rect& dstRect, const DirectBmp& src, int opacity, bool invert,
               const Rect& srcRect);
// Sets the alpha byte of a 32-bit bitmap over rect; false for other depths.
bool FillAlpha(DirectBmp& bmp, const Rect& rect, uint8_t value);
// Zeroes (all four bytes) the pixels of a 32-bit bitmap whose alpha is at most threshold.
void ClearTransparent(DirectBmp& bmp, const Rect& rect, int threshold);
void ClearTransparentAll(DirectBmp& bmp);

}  // namespace vistello
