#include "render/ShapeRegion.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vistello {

std::optional<ShapeMask> BuildShapeMask(const DirectBmp& bmp) {
  if (bmp.Depth() != 32 || bmp.Width() <= 0 || bmp.Height() <= 0) return std::nullopt;
  ShapeMask mask;
  mask.width = bmp.Width();
  mask.height = bmp.Height();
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
      if (px[3] < kShapeKeepAlpha) out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
    }
  }
  return mask;
}

namespace {

void AddClipped(std::vector<Rect>& out, const ShapeMask& mask, int left, int top, int right,
                int bottom) {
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
      if (b == 0xFF) {
        ++col;
      } else if (b == 0) {
        int h = 1;
        while (col + h < rowBytes && at(y, col + h) == 0) ++h;
        int v = 1;
        while (y + v < mask.height && at(y + v, col) == 0) ++v;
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
  try {
    return WalkShapeMask(*mask);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::vector<Rect>> BuildShapeBands(const DirectBmp& bmp) {
  if (bmp.Depth() != 32 || bmp.Width() <= 0 || bmp.Height() <= 0) return std::nullopt;
  const int width = bmp.Width();
  try {
    std::vector<Rect> out;
    // The band the previous row belongs to: out[bandStart..], or none when that row kept nothing.
    std::size_t bandStart = 0;
    std::size_t bandSize = 0;
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < bmp.Height(); ++y) {
      runs.clear();
      if (const uint8_t* px = bmp.Row(y)) {
        int x = 0;
        while (x < width) {
          while (x < width && px[4 * x + 3] < kShapeKeepAlpha) ++x;
          const int start = x;
          while (x < width && px[4 * x + 3] >= kShapeKeepAlpha) ++x;
          if (start < x) runs.emplace_back(start, x);
        }
      }
      bool same = bandSize == runs.size() && bandSize > 0;
      for (std::size_t i = 0; same && i < bandSize; ++i) {
        same = out[bandStart + i].left == runs[i].first && out[bandStart + i].right == runs[i].second;
      }
      if (same) {
        for (std::size_t i = 0; i < bandSize; ++i) out[bandStart + i].bottom = y + 1;
        continue;
      }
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
