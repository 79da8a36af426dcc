// The writer's picture codecs: libjpeg and libpng (GraphicCodecsLib.cpp); on
// Windows the imaging component's JPEG encoder (platform/win32/JpegEncoderWic.cpp)
// and no PNG files.
#pragma once

#include <cstdint>
#include <vector>

#include "resutil/writer/GraphicWriter.h"

namespace vistello {

// Appends the JPEG file of a 24- or 32-bit picture to `out`; false when it
// cannot be encoded.
bool EncodeJpegFile(const GraphicPicture& picture, int quality, std::vector<std::uint8_t>& out);

}  // namespace vistello
