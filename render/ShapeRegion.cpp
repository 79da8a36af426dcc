/*
 * Turns the alpha bytes of a 32-bit bitmap into rectangles that cover its kept pixels, by two
 * routes. One route builds a bit mask (BuildShapeMask) and then walks it byte by byte
 * (WalkShapeMask), merging whole kept bytes into tall columns or wide strips. The walk marks the
 * bytes it has used inside the mask, so a walked mask cannot be walked again. The other route,
 * BuildShapeBands, scans each row directly for runs of kept pixels and stretches the previous
 * row's rectangles downward while the runs repeat. Both routes report running out of memory as
 * nullopt.
 */
#include "render/ShapeRegion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vistello {

std::optional<ShapeMask> BuildShapeMask(const DirectBmp& bmp) {
  if (bmp.Depth() != 32 || bmp.Width() <= 0 || bmp.Height() <= 0) return std::nullopt;
  ShapeMask mask;
  mask.width = bmp.Width();
  mask.height = bmp.Height();
  // Bytes per row are the whole bytes needed for width bits, raised to a multiple of 4. Width 10
  // gives 17 / 8 = 2, plus 3 is 5, and 5 & ~3 = 4.
  mask.rowBytes = ((mask.width + 7) / 8 + 3) & ~3;
  try {
    mask.bits.assign(static_cast<size_t>(mask.rowBytes) * mask.height, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (int y = 0; y < mask.height; ++y) {
    const uint8_t* px = bmp.Row(y);
    uint8_t* out = &mask.bits[static_cast<size_t>(y) * mask.rowBytes];
    if (px == nullptr) {  // a row without pixels shows nothing
      std::fill_n(out, mask.rowBytes, uint8_t{0xFF});
      continue;
    }
    for (int x = 0; x < mask.width; ++x, px += 4) {
      // Alpha below the keep threshold sets the pixel's bit, most significant bit first. For
      // example, x = 10 sets bit 0x20 of byte 1.
      if (px[3] < kShapeKeepAlpha) out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
    }
  }
  return mask;
}

namespace {

void AddClipped(std::vector<Rect>& out, const ShapeMask& mask, int left, int top, int right,
                int bottom) {
  // Trailing bits and padding bytes are 0, so they read as kept and can give rectangles past the
  // bitmap. Clipping trims those to the bitmap and drops any that end up empty.
  right = std::min(right, mask.width);
  bottom = std::min(bottom, mask.height);
  if (left < right && top < bottom) out.push_back(Rect{left, top, right, bottom});
}

}  // namespace

std::vector<Rect> WalkShapeMask(ShapeMask& mask) {
  std::vector<Rect> out;
  const int rowBytes = mask.rowBytes;
  auto at = [&](int y, int col) -> uint8_t& {
    return mask.bits[static_cast<size_t>(y) * rowBytes + col];
  };
  for (int y = 0; y < mask.height; ++y) {
    int col = 0;
    while (col < rowBytes) {
      const uint8_t b = at(y, col);
      // A fully cut byte yields nothing.
      if (b == 0xFF) {
        ++col;
      } else if (b == 0) {
        // h counts the kept bytes running right from here, and v counts those running down this
        // column.
        int h = 1;
        while (col + h < rowBytes && at(y, col + h) == 0) ++h;
        int v = 1;
        while (y + v < mask.height && at(y + v, col) == 0) ++v;
        // When the run is taller than wide, this emits one 8-pixel column spanning v rows and
        // marks the bytes below it as cut, so later rows skip them instead of covering them again.
        // Otherwise it emits a strip h bytes wide for this row only. A tie, including a lone byte,
        // goes to the strip.
        if (v > h) {
          AddClipped(out, mask, col * 8, y, col * 8 + 8, y + v);
          for (int r = 1; r < v; ++r) at(y + r, col) = 0xFF;
          ++col;
        } else {
          AddClipped(out, mask, col * 8, y, (col + h) * 8, y + 1);
          col += h;
        }
      } else {
        // Runs of kept (0) bits inside a mixed byte.
        int bit = 0;
        // Bits are scanned from the most significant one, and each maximal run of clear bits
        // becomes a one-row rectangle. For example, byte 0x0F gives pixels col * 8 to col * 8 + 4.
        while (bit < 8) {
          if (b & (0x80u >> bit)) {
            ++bit;
            continue;
          }
          const int start = bit;
          while (bit < 8 && !(b & (0x80u >> bit))) ++bit;
          AddClipped(out, mask, col * 8 + start, y, col * 8 + bit, y + 1);
        }
        ++col;
      }
    }
  }
  return out;
}

std::optional<std::vector<Rect>> BuildShapeRects(const DirectBmp& bmp) {
  std::optional<ShapeMask> mask = BuildShapeMask(bmp);
  if (!mask) return std::nullopt;
  // Allocation inside the walk can fail as well, and that is reported the same way as a failed
  // mask.
  try {
    return WalkShapeMask(*mask);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

// Kept means alpha >= 240 = 0xF0: the alpha byte's top four bits all set.
static_assert(kShapeKeepAlpha == 0xF0);

// The first pixel from x on (in a row of 32-bit pixels) that is not `kept`,
// or width. Four or two pixels at a time through the long runs inside a face.
int RunEnd(const uint8_t* px, int x, int width, bool kept) {
#if defined(__SSE2__)
  {
    // Each 32-bit lane masks the top four bits of its alpha byte, the high byte of a pixel loaded
    // little-endian. A lane equals the mask only when alpha >= 240: 0xF5 & 0xF0 = 0xF0 is kept,
    // while 0xEF gives 0xE0 and is cut.
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xF0000000u));
    const int all = kept ? 0xF : 0;
    for (; x + 4 <= width; x += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4 * x));
      // One bit per pixel: set when it is kept.
      const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, top), top)));
      // The loop stops at the first group of four that is not entirely `kept`. The narrower loops
      // below then settle the pixels from there on.
      if (mask != all) break;
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kTop = 0xF0000000F0000000ull;  // both alpha bytes' top bits
    for (; x + 2 <= width; x += 2) {
      uint64_t v;
      std::memcpy(&v, px + 4 * x, 8);
      const uint64_t missing = (v & kTop) ^ kTop;  // per pixel: zero when kept
      // A cut pair needs both halves to be missing a top bit, so a single kept pixel ends the pair
      // loop and the byte loop finds it.
      const bool both = kept ? missing == 0 : (missing & 0xFFFFFFFFu) != 0 && (missing >> 32) != 0;
      if (!both) break;
    }
  }
  while (x < width && (px[4 * x + 3] >= kShapeKeepAlpha) == kept) ++x;
  return x;
}

}  // namespace

std::optional<std::vector<Rect>> BuildShapeBands(const DirectBmp& bmp) {
  if (bmp.Depth() != 32 || bmp.Width() <= 0 || bmp.Height() <= 0) return std::nullopt;
  const int width = bmp.Width();
  try {
    std::vector<Rect> out;
    // The band the previous row belongs to: out[bandStart..], or none when that row kept nothing.
    std::size_t bandStart = 0;
    std::size_t bandSize = 0;
    std::vector<std::pair<int, int>> runs;
    // Each row splits into alternating cut and kept runs. The first RunEnd skips cut pixels and
    // the second measures the kept run after them. A row that ends in cut pixels gives start ==
    // width and adds no run.
    for (int y = 0; y < bmp.Height(); ++y) {
      runs.clear();
      if (const uint8_t* px = bmp.Row(y)) {
        int x = 0;
        while (x < width) {
          x = RunEnd(px, x, width, false);
          const int start = x;
          x = RunEnd(px, x, width, true);
          if (start < x) runs.emplace_back(start, x);
        }
      }
      // A row with no runs never extends a band, so an empty row or a null row closes the band
      // above it, and the next kept row starts a new one.
      bool same = bandSize == runs.size() && bandSize > 0;
      for (std::size_t i = 0; same && i < bandSize; ++i) {
        same = out[bandStart + i].left == runs[i].first && out[bandStart + i].right == runs[i].second;
      }
      if (same) {
        // When the runs match, the band grows by one row instead of gaining rectangles, so a band
        // always differs from the one just above it.
        for (std::size_t i = 0; i < bandSize; ++i) out[bandStart + i].bottom = y + 1;
        continue;
      }
      // A new band begins at the end of out. Its rectangles are pushed left to right, in the order
      // RunEnd finds them.
      bandStart = out.size();
      bandSize = runs.size();
      for (const auto& [left, right] : runs) out.push_back(Rect{left, y, right, y + 1});
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace vistello
