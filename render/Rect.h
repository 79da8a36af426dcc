// Rectangles in pixel coordinates: left and top inside, right and bottom outside.
#pragma once

#include <cstdint>

namespace vistello {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // 64-bit so that extreme coordinates cannot overflow.
  constexpr int64_t Width() const { return int64_t{right} - left; }
  constexpr int64_t Height() const { return int64_t{bottom} - top; }
  constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vistello
