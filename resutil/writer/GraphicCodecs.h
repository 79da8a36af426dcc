// The writer's picture codecs: libjpeg and libpng where the build has them
// (GraphicCodecsLib.cpp), none in the Windows cross build (GraphicCodecsNone.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "resutil/writer/GraphicWriter.h"

namespace vistello {

// Appends the JPEG file of a 24- or 32-bit picture to `out`; false when it
// cannot be encoded.
bool EncodeJpegFile(const GraphicPicture& picture, int quality, std::vector<std::uint8_t>& out);

}  // namespace vistello
