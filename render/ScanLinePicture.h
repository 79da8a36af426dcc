// A picture whose rows a DirectBmp can view without copying (the window's image, say).
#pragma once

#include <cstdint>

namespace vistello {

class ScanLinePicture {
 public:
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  // Format code 1..7 as DirectBmp::Allocate takes it (7: 32-bit blue, green, red, alpha).
  virtual int PictureFormat() const = 0;
  // Address of row `row` (0 = top), valid while the picture lives and is not resized.
  virtual uint8_t* ScanLine(int row) = 0;

 protected:
  ~ScanLinePicture() = default;
};

}  // namespace vistello
