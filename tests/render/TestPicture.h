// A picture in plain memory for Attach, top-down or bottom-up, with padded rows.
#pragma once

#include <cstdint>
#include <vector>

#include "render/ScanLinePicture.h"

namespace vistello::test {

class TestPicture final : public ScanLinePicture {
 public:
  // Every byte starts as 0xEE, so a test can tell which bytes nobody wrote, including the padding
  // at the end of each row when the stride is larger than the pixels need.
  TestPicture(int width, int height, int format, int stride, bool bottomUp)
      : width_(width), height_(height), format_(format), stride_(stride), bottomUp_(bottomUp),
        memory_(static_cast<size_t>(stride) * height, 0xEE) {}

  int PictureWidth() const override { return width_; }
  int PictureHeight() const override { return height_; }
  int PictureFormat() const override { return format_; }
  // A bottom-up picture keeps row 0 in the last line of memory. With height 4 and stride 16,
  // ScanLine(0) is at byte 48 and ScanLine(3) at byte 0.
  uint8_t* ScanLine(int row) override {
    const int line = bottomUp_ ? height_ - 1 - row : row;
    return memory_.data() + static_cast<size_t>(line) * stride_;
  }
  std::vector<uint8_t>& Memory() { return memory_; }

 private:
  int width_, height_, format_, stride_;
  bool bottomUp_;
  std::vector<uint8_t> memory_;
};

}  // namespace vistello::test
