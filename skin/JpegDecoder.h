// The JPEG decoder seam: libjpeg on Linux (skin/JpegLibjpeg.cpp), the Windows
// Imaging Component on Windows (platform/win32/JpegWic.cpp).
#pragma once

#include <cstdint>

#include "render/DirectBmp.h"
#include "resutil/Stream.h"

namespace vistello::skin {

// Decodes the JPEG file of at most `size` bytes that `stream` reads from its
// position. When the file is `width` x `height` pixels, `target` is allocated
// in `format` (DirectBmp::kFormat24 blue, green, red, or kFormat32 with alpha
// 255) and filled; false for any other size, any other format and any broken
// or truncated file. Never reads or writes outside its buffers.
bool DecodeJpeg(TStream& stream, std::int64_t size, int width, int height, int format, DirectBmp& target);

}  // namespace vistello::skin
