/*
 * Bitmaps addressed through a table of row pointers, which point into an owned pixel buffer
 * (Allocate), at a ScanLinePicture's scan lines (Attach), or into a row table lent by the caller
 * (UseRowTable). Format codes 1 to 7 choose the depth, and SetFormat derives stride, bytes per
 * pixel and a grey default palette from it. ownsRowTable_ decides whether the table is freed. The
 * free functions clip a source rectangle against both bitmaps, then copy, blend, fill alpha or
 * clear row by row, skipping rows whose pointer is null.
 */
#include "render/DirectBmp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "render/BlendKernels.h"
#include "render/Weights.h"

namespace vistello {

namespace {

struct FormatInfo {
  uint8_t depth;
  uint32_t maxPixelValue;
};

// Indexed by format code minus one: codes 1 to 7 give depths 1, 4, 8, 15, 16, 24 and 32.
constexpr FormatInfo kFormats[] = {
    {1, 1u}, {4, 15u}, {8, 255u}, {15, 0x7FFFu}, {16, 0xFFFFu}, {24, 0xFFFFFFu}, {32, 0xFFFFFFFFu},
};

bool ValidFormat(int code) { return code >= 1 && code <= 7; }

}  // namespace

DirectBmp::~DirectBmp() { FreeOwned(); }

DirectBmp::DirectBmp(DirectBmp&& other) noexcept { *this = std::move(other); }

DirectBmp& DirectBmp::operator=(DirectBmp&& other) noexcept {
  if (this == &other) return *this;
  FreeOwned();
  stride_ = other.stride_;
  rowAlignMask_ = other.rowAlignMask_;
  maxPixelValue_ = other.maxPixelValue_;
  depth_ = other.depth_;
  bytesPerPixel_ = other.bytesPerPixel_;
  pixelsPerByte_ = other.pixelsPerByte_;
  ownsRowTable_ = other.ownsRowTable_;
  width_ = other.width_;
  height_ = other.height_;
  bounds_ = other.bounds_;
  rowCapacity_ = other.rowCapacity_;
  // Both buffers move by exchange, so other no longer frees them; the owning flag travels with the
  // table.
  pixels_ = std::exchange(other.pixels_, nullptr);
  paletteSize_ = other.paletteSize_;
  source_ = other.source_;
  rows_ = std::exchange(other.rows_, nullptr);
  palette_ = other.palette_;
  // The moved-from bitmap is a new, empty one (owning no table).
  other.ownsRowTable_ = true;
  other.rowCapacity_ = 0;
  other.MakeEmpty();
  return *this;
}

// pixels_ is only set by Allocate, so it is always owned. A lent row table stays in place for
// reuse.
void DirectBmp::FreeOwned() {
  delete[] pixels_;
  pixels_ = nullptr;
  if (ownsRowTable_) {
    delete[] rows_;
    rows_ = nullptr;
    rowCapacity_ = 0;
  }
}

void DirectBmp::MakeEmpty() {
  stride_ = 0;
  maxPixelValue_ = 0;
  depth_ = 0;
  bytesPerPixel_ = 0;
  pixelsPerByte_ = 0;
  width_ = 0;
  height_ = 0;
  bounds_ = Rect{};
  paletteSize_ = 0;
  source_ = nullptr;
}

// Example: code 1 at width 10 packs 8 pixels per byte, giving (10 + 7) / 8 = 2 bytes, while code 4
// (depth 15) takes 2 bytes per pixel. The row is rounded up with rowAlignMask_, so with a mask of
// 3 a 10-byte row has stride 12. A stride above INT32_MAX is refused before any member changes.
bool DirectBmp::SetFormat(int formatCode, int width) {
  if (!ValidFormat(formatCode) || width < 0) return false;
  const FormatInfo& f = kFormats[formatCode - 1];
  const int bpp = f.depth <= 8 ? 1 : (f.depth + 7) / 8;
  const int ppb = f.depth == 1 ? 8 : f.depth == 4 ? 2 : 1;
  const int64_t rowBytes = f.depth > 8 ? int64_t{width} * bpp : (int64_t{width} + ppb - 1) / ppb;
  const int64_t stride = (rowBytes + rowAlignMask_) & ~int64_t{rowAlignMask_};
  if (stride > INT32_MAX) return false;
  depth_ = f.depth;
  maxPixelValue_ = f.maxPixelValue;
  bytesPerPixel_ = static_cast<uint8_t>(bpp);
  pixelsPerByte_ = static_cast<uint8_t>(ppb);
  stride_ = static_cast<int32_t>(stride);
  // 2, 16 or 256 entries for depths 1, 4 and 8, and none above.
  paletteSize_ = f.depth <= 8 ? (1 << f.depth) : 0;
  // Only blue, green and red get defaults; alpha bytes and other entries keep their values.
  auto grey = [this](int i, int level) {
    std::memset(&palette_[static_cast<size_t>(i) * 4], level, 3);
  };
  if (f.depth == 1) {
    grey(0, 0);
    grey(1, 255);
  } else if (f.depth == 4) {
    // The 4-bit greys step by 16 from 0 to 224, and the last entry is 255 so the scale ends at
    // white.
    for (int i = 0; i < 15; ++i) grey(i, 16 * i);
    grey(15, 255);
  } else if (f.depth == 8) {
    for (int i = 0; i < 256; ++i) grey(i, i);
  }
  return true;
}

bool DirectBmp::Allocate(int width, int height, int formatCode) {
  FreeOwned();
  if (!ownsRowTable_) {  // a lent table is given back, not freed
    rows_ = nullptr;
    rowCapacity_ = 0;
    ownsRowTable_ = true;
  }
  MakeEmpty();
  if (width < 0 || height < 0 || !SetFormat(formatCode, width)) {
    MakeEmpty();
    return false;
  }
  // Computed in 64 bits so stride times height cannot overflow before the limit check.
  const int64_t bytes = int64_t{stride_} * height;
  if (bytes > kMaxPixelBytes) {
    MakeEmpty();
    return false;
  }
  rows_ = new (std::nothrow) uint8_t*[static_cast<size_t>(height)];
  // At least one byte, so a bitmap with no rows or no width still has a buffer.
  pixels_ = new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(bytes, 1))];
  // Either failure frees both; a null one is skipped by delete[].
  if (rows_ == nullptr || pixels_ == nullptr) {
    FreeOwned();
    MakeEmpty();
    return false;
  }
  rowCapacity_ = height;
  for (int i = 0; i < height; ++i) rows_[i] = pixels_ + static_cast<size_t>(i) * stride_;
  width_ = width;
  height_ = height;
  bounds_ = Rect{0, 0, width, height};
  return true;
}

// Points rows firstRow..lastRow at the picture's scan lines without copying. All other rows stay
// null, and every row loop in this file skips null rows. A lent table must hold all the picture's
// rows, or the attach is refused.
bool DirectBmp::Attach(ScanLinePicture& picture, int firstRow, int lastRow) {
  auto refuse = [this] {
    FreeOwned();
    MakeEmpty();
    return false;
  };
  // Only the pixels are dropped here, because a lent table must survive for reuse.
  delete[] pixels_;
  pixels_ = nullptr;
  MakeEmpty();
  const int width = picture.PictureWidth();
  const int height = picture.PictureHeight();
  if (width < 0 || height < 0 || !SetFormat(picture.PictureFormat(), width)) return refuse();
  if (ownsRowTable_) {
    delete[] rows_;
    rowCapacity_ = 0;
    // Value-initialised: rows outside firstRow..lastRow stay null rather than wild.
    rows_ = new (std::nothrow) uint8_t*[static_cast<size_t>(height)]();
    if (rows_ == nullptr) return refuse();
    rowCapacity_ = height;
  } else {
    if (rowCapacity_ < height) return refuse();
    std::fill_n(rows_, rowCapacity_, nullptr);  // no stale rows of an earlier picture
  }
  source_ = &picture;
  // Example: rows -5..1000 of a 600-row picture clamp to 0..599.
  const int from = std::max(firstRow, 0);
  const int to = std::min(lastRow, height - 1);
  for (int i = from; i <= to; ++i) rows_[i] = picture.ScanLine(i);
  width_ = width;
  height_ = height;
  bounds_ = Rect{0, 0, width, height};
  return true;
}

void DirectBmp::Release() {
  FreeOwned();
  MakeEmpty();
}

// The caller keeps ownership of the table, which FreeOwned never deletes. A null table or a
// negative capacity gives capacity 0, and the bitmap stays empty until Attach fills it.
void DirectBmp::UseRowTable(uint8_t** rows, int capacity) {
  FreeOwned();
  MakeEmpty();
  ownsRowTable_ = false;
  rows_ = rows;
  rowCapacity_ = rows != nullptr ? std::max(capacity, 0) : 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct Placement {
  int sx, sy, dx, dy, w, h;
};

// Only the left and top edges place the copy; right and bottom edges only bound its size.
bool ClipAxis(int64_t dstStart, int64_t dstLen, int64_t dstLimit, int64_t srcStart, int64_t srcLen,
              int64_t srcLimit, int& d, int& s, int& len) {
  // Example: destination from -3, length 10, limit 100, and source from 2, length 10, limit 8. n
  // starts at 10. The negative destination start cuts it to 7 and moves the source to 5, then the
  // source limit cuts it to 3, giving d 0, s 5, len 3. The sums are 64-bit, so int extremes cannot
  // overflow.
  int64_t n = std::min(dstLen, srcLen);
  if (srcStart < 0) {
    n += srcStart;
    dstStart -= srcStart;
    srcStart = 0;
  }
  if (dstStart < 0) {
    n += dstStart;
    srcStart -= dstStart;
    dstStart = 0;
  }
  if (srcStart + n > srcLimit) n = srcLimit - srcStart;
  if (dstStart + n > dstLimit) n = dstLimit - dstStart;
  if (n <= 0) return false;
  d = static_cast<int>(dstStart);
  s = static_cast<int>(srcStart);
  len = static_cast<int>(n);
  return true;
}

// Horizontal, then vertical. Returns false when either axis leaves nothing; p may then be partly
// written.
bool Clip(const DirectBmp& dst, const Rect& dstRect, const DirectBmp& src, const Rect& srcRect,
          Placement& p) {
  return ClipAxis(dstRect.left, dstRect.Width(), dst.Width(), srcRect.left, srcRect.Width(),
                  src.Width(), p.dx, p.sx, p.w) &&
         ClipAxis(dstRect.top, dstRect.Height(), dst.Height(), srcRect.top, srcRect.Height(),
                  src.Height(), p.dy, p.sy, p.h);
}

// Calls f(dstPixel, srcPixel) for each row of the placement whose two rows are set.
template <typename RowFn>
void ForRows(DirectBmp& dst, const DirectBmp& src, const Placement& p, RowFn f) {
  const int dbpp = dst.BytesPerPixel();
  const int sbpp = src.BytesPerPixel();
  for (int y = 0; y < p.h; ++y) {
    uint8_t* d = dst.Row(p.dy + y);
    const uint8_t* s = src.Row(p.sy + y);
    if (d == nullptr || s == nullptr) continue;
    f(d + static_cast<size_t>(p.dx) * dbpp, s + static_cast<size_t>(p.sx) * sbpp);
  }
}

struct ClippedRows {
  int left, top, right, bottom;
};

// The result may be empty or inverted, as with right below left; the loops then do nothing.
ClippedRows ClipToBitmap(const DirectBmp& bmp, const Rect& r) {
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, bmp.Width()),
          std::min(r.bottom, bmp.Height())};
}

}  // namespace

// Only these pairs are converted: same depth of 8 bits or more, 32 to 8 (alpha bytes only), 32 to
// 24, 8 to 24 or 32 through the palette, and 24 to 32, which leaves destination alpha as it was.
// Any other pair copies nothing, and so do same-depth packed pixels below 8 bits.
void CopyRect(DirectBmp& dst, const Rect& dstRect, const DirectBmp& src, const Rect& srcRect) {
  Placement p;
  if (!Clip(dst, dstRect, src, srcRect, p)) return;
  const int dd = dst.Depth();
  const int sd = src.Depth();
  const int w = p.w;
  if (dd == sd) {
    if (dd < 8) return;
    const size_t bytes = static_cast<size_t>(w) * dst.BytesPerPixel();
    // memmove, since source and destination may be one bitmap with overlapping rows.
    ForRows(dst, src, p, [bytes](uint8_t* d, const uint8_t* s) { std::memmove(d, s, bytes); });
  } else if (dd == 8 && sd == 32) {
    ForRows(dst, src, p, [w](uint8_t* d, const uint8_t* s) {
      for (int x = 0; x < w; ++x) d[x] = s[4 * x + 3];
    });
  } else if (dd == 24 && sd == 32) {
    ForRows(dst, src, p, [w](uint8_t* d, const uint8_t* s) {
      for (int x = 0; x < w; ++x, d += 3, s += 4) std::memcpy(d, s, 3);
    });
  } else if (dd == 24 && sd == 8) {
    const uint8_t* pal = src.Palette();
    ForRows(dst, src, p, [w, pal](uint8_t* d, const uint8_t* s) {
      for (int x = 0; x < w; ++x, d += 3) std::memcpy(d, pal + 4 * s[x], 3);
    });
  } else if (dd == 32 && sd == 8) {
    const uint8_t* pal = src.Palette();
    ForRows(dst, src, p, [w, pal](uint8_t* d, const uint8_t* s) {
      for (int x = 0; x < w; ++x, d += 4) {
        std::memcpy(d, pal + 4 * s[x], 3);
        // The palette's own fourth byte is not used; the copied pixel is made opaque.
        d[3] = 255;
      }
    });
  } else if (dd == 32 && sd == 24) {
    ForRows(dst, src, p, [w](uint8_t* d, const uint8_t* s) {
      for (int x = 0; x < w; ++x, d += 4, s += 3) std::memcpy(d, s, 3);
    });
  }
}

// A source that is not 32-bit is copied as it is, ignoring opacity and invert. Opacity of 0 or
// less draws nothing, and anything above 255 counts as 255. Destinations other than 32 or 24 bits
// are left untouched.
void BlendRect(DirectBmp& dst, const Rect& dstRect, const DirectBmp& src, int opacity, bool invert,
               const Rect& srcRect) {
  if (src.Depth() != 32) {
    CopyRect(dst, dstRect, src, srcRect);
    return;
  }
  if (opacity <= 0) return;
  opacity = std::min(opacity, 255);
  Placement p;
  if (!Clip(dst, dstRect, src, srcRect, p)) return;
  const int w = p.w;
  if (dst.Depth() == 32) {
    // The kernel is fetched once per call, not once per row.
    const blend::Row32Fn row = blend::BestRow32();
    const unsigned ow = Weight(static_cast<uint8_t>(opacity));
    ForRows(dst, src, p, [=](uint8_t* d, const uint8_t* s) { row(d, s, w, ow, invert); });
  } else if (dst.Depth() == 24) {
    // The 24-bit path applies only the per-pixel weight; opacity is not used.
    ForRows(dst, src, p, [=](uint8_t* d, const uint8_t* s) { blend::Row24(d, s, w, invert); });
  }
}

// Returns false only for a bitmap that is not 32-bit; the rectangle is clipped and null rows are
// skipped.
bool FillAlpha(DirectBmp& bmp, const Rect& rect, uint8_t value) {
  if (bmp.Depth() != 32) return false;
  const ClippedRows c = ClipToBitmap(bmp, rect);
  for (int y = c.top; y < c.bottom; ++y) {
    uint8_t* row = bmp.Row(y);
    if (row == nullptr) continue;
    for (int x = c.left; x < c.right; ++x) row[4 * static_cast<size_t>(x) + 3] = value;
  }
  return true;
}

// Zeroes all four bytes of each pixel whose alpha is at most threshold, so threshold 0 clears only
// fully transparent pixels along with their leftover colour. A negative threshold does nothing.
void ClearTransparent(DirectBmp& bmp, const Rect& rect, int threshold) {
  if (bmp.Depth() != 32 || threshold < 0) return;
  const ClippedRows c = ClipToBitmap(bmp, rect);
  for (int y = c.top; y < c.bottom; ++y) {
    uint8_t* row = bmp.Row(y);
    if (row == nullptr) continue;
    for (int x = c.left; x < c.right; ++x) {
      uint8_t* px = row + 4 * static_cast<size_t>(x);
      if (px[3] <= threshold) std::memset(px, 0, 4);
    }
  }
}

void ClearTransparentAll(DirectBmp& bmp) { ClearTransparent(bmp, bmp.Bounds(), 0); }

}  // namespace vistello
